#!/usr/bin/env bash
# Runs one fixed set of jobs with two builds of pixoltx-cli and compares what
# they wrote: byte for byte first, then, where the bytes differ, the decoded
# pixels. Meant for changes that must not change any output (restructuring,
# speed work that claims the same bytes).
#
#   bench/same_output.sh BEFORE_CLI AFTER_CLI [SOURCE_DIR...]
#
# Sources: the benchmark photos (bench/photos.sh builds them) and every file
# that ../shared/testimages expects to decode, unless folders are given.
# Prints one line per job and a total; exits 1 when any output differs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
before=$(readlink -f "$1")
after=$(readlink -f "$2")
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"

if [ $# -gt 0 ]; then
  for d in "$@"; do find "$d" -maxdepth 1 -type f -print0 | xargs -0 -r cp -t "$work/src"; done
else
  "$here/photos.sh"
  # A few photos and PNG pictures are enough to exercise every road.
  find "$here/photos/jpeg" -type f | sort | head -6 | xargs -r cp -t "$work/src"
  find "$here/photos/png" -type f | sort | head -3 | xargs -r cp -t "$work/src"
  images=${PIXOLT_TESTIMAGES:-$here/../../shared/testimages}
  n=0
  while IFS=$'\t' read -r file _ expect _; do
    [ "$expect" = ok ] || continue
    n=$((n + 1))
    # Distinct names: the corpus repeats base names across folders.
    cp "$images/$file" "$work/src/t$n-$(basename "$file")"
  done < <(tail -n +2 "$images/manifest.tsv")
fi

# name|arguments
jobs=(
  "png-640|-W 640 -H 480 -f png"
  "png-keep|-W 300 -H 1 --keep-proportions -f png"
  "png-fixed|-W 1 -H 200 --fixed-height -f png"
  "jpg-q80|-W 1280 -H 1024 --keep-proportions -f jpg -q 80"
  "jpeg-q35|-W 800 -H 600 -f jpeg -q 35"
  "gif|-W 320 -H 240 -f gif"
  "bmp|-W 333 -H 222 -f bmp"
  "tiff-lzw|-W 256 -H 256 -f tiff --tiff-compression lzw"
  "tif-ccitt4|-W 256 -H 256 -f tif --tiff-compression ccitt4"
  "ico|-W 48 -H 48 -f ico"
  "source|-W 200 -H 150 -f source"
  "edits|-W 500 -H 400 -f png --rotate 90 --mirror --filter sharpen"
  "turned|--original-size -f png --rotate 270 --flip --filter blur"
  "watermark|-W 640 -H 480 -f png --watermark Pixolt --font-size 40 --color ff8000 --transparency 10 --position 20,30 --reference 640x480"
)

total_files=0
total_diff=0
for entry in "${jobs[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  for side in before after; do
    out="$work/$side/$name"
    mkdir -p "$out"
    cli=$before
    [ "$side" = after ] && cli=$after
    "$cli" --quiet -j 2 -o "$out" "${args[@]}" "$work/src" >"$work/$side-$name.log" 2>&1 || true
  done
  same=0
  pixels=0
  differ=()
  while IFS= read -r f; do
    rel=${f#"$work/before/$name/"}
    a="$work/before/$name/$rel"
    b="$work/after/$name/$rel"
    if [ ! -f "$b" ]; then
      differ+=("$rel (missing after)")
    elif cmp -s "$a" "$b"; then
      same=$((same + 1))
    elif [ "$(convert "$a" rgba:- | sha1sum)" = "$(convert "$b" rgba:- | sha1sum)" ]; then
      pixels=$((pixels + 1))
    else
      differ+=("$rel")
    fi
  done < <(find "$work/before/$name" -type f | sort)
  extra=$(comm -13 <(cd "$work/before/$name" && find . -type f | sort) \
                   <(cd "$work/after/$name" && find . -type f | sort) | wc -l)
  # Both sides must report the same failures (the output folders aside).
  fails_a=$(grep -c . "$work/before-$name.log" || true)
  fails_b=$(grep -c . "$work/after-$name.log" || true)
  count=$((same + pixels + ${#differ[@]}))
  total_files=$((total_files + count))
  total_diff=$((total_diff + ${#differ[@]} + extra))
  printf '%-11s %4d outputs: %4d same bytes, %3d same pixels, %3d differ, %d only after; failure lines %d/%d\n' \
    "$name" "$count" "$same" "$pixels" "${#differ[@]}" "$extra" "$fails_a" "$fails_b"
  for d in "${differ[@]:0:5}"; do echo "    differs: $d"; done
done
echo "total: $total_files outputs, $total_diff differ"
[ "$total_diff" -eq 0 ]
