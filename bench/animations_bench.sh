#!/usr/bin/env bash
# The animated workload (bench/animations.sh): 20 GIFs of 24 frames at
# 800 x 600 to 400 wide GIF and to 400 wide WebP, by pixoltx-cli, by
# vipsthumbnail (all frames: [n=-1]) and by ImageMagick (-coalesce, resize,
# -layers optimize), each given all cores its own way; wall time of the
# whole set and the outputs' mean size. Also the plain GIF to GIF at the
# same size, against the sources' size.
# Usage: bench/animations_bench.sh [path/to/pixoltx-cli]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-$here/../build/pixoltx-cli}
"$here/animations.sh"
src="$here/animations"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
jobs=$(nproc)

run() { # name, command...
  local name=$1; shift
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || echo "($name failed)" >&2
  end=$(date +%s.%N)
  printf '%-28s %6.2f s' "$name" "$(echo "$end - $start" | bc)"
}
mean_kb() { # folder, extension
  find "$1" -name "*.$2" -printf '%s\n' | awk '{ s += $1; n++ } END { printf "  mean %7.1f KB  (%d files)\n", s / n / 1024, n }'
}

for fmt in gif webp; do
  rm -rf "$out"/*; mkdir -p "$out/p" "$out/v" "$out/m"
  run "pixoltx-cli $fmt" "$cli" -o "$out/p" -f $fmt -q 75 -W 400 --keep-proportions -j "$jobs" "$src"/*.gif
  mean_kb "$out/p" $fmt
  opts=""; [ $fmt = webp ] && opts="[Q=75]"
  run "vipsthumbnail $fmt" bash -c "ls '$src'/*.gif | xargs -P $jobs -I{} sh -c 'vipsthumbnail \"{}[n=-1]\" --size 400x -o \"$out/v/%s.$fmt$opts\"'"
  mean_kb "$out/v" $fmt
  run "ImageMagick $fmt" bash -c "ls '$src'/*.gif | xargs -P $jobs -I{} sh -c 'convert \"{}\" -coalesce -resize 400x -layers optimize -quality 75 \"$out/m/\$(basename {} .gif).$fmt\"'"
  mean_kb "$out/m" $fmt
done

rm -rf "$out"/*; mkdir -p "$out/s"
run "pixoltx-cli gif same size" "$cli" -o "$out/s" -f gif --original-size -j "$jobs" "$src"/*.gif
mean_kb "$out/s" gif
printf '%-28s %9s' "sources" ""
mean_kb "$src" gif
