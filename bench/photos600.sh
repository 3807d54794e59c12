#!/usr/bin/env bash
# Builds the 600-photo set of the benchmarks in bench/photos/set600/ (not
# committed), a batch long enough to keep many cores busy: the real-photo set
# (bench/photos.sh) copied under new names 300 times, and 300 phone-size
# photos (4032 x 3024, 4:2:0, quality 90, a little sensor-like noise so that
# they compress as a phone's do), made once from each benchmark photo and
# copied under new names; every third phone photo is stored on its side with
# EXIF orientation 6, as a phone held upright writes it. Runs only when the
# set is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dest="$here/photos/set600"
if [ -f "$dest/.complete" ]; then exit 0; fi
"$here/photos.sh"
for tool in exiv2 identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "Install $tool first: sudo apt-get install -y exiv2 imagemagick" >&2
    exit 1
  fi
done
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t photos < <(find "$here/photos/jpeg" -type f | sort)
count=${#photos[@]}

# The phone masters, one upright and one on its side per photo, made side by
# side on the cores this script may use.
cores=$(python3 -c 'import os; print(len(os.sched_getaffinity(0)))')
phone() { # SOURCE OUTPUT
  "$convert" "$1" -resize "4032x3024^" -gravity center -extent 4032x3024 \
    -attenuate 0.4 +noise Gaussian -strip -sampling-factor 2x2 -interlace none -quality 90 "$2"
  # A phone's EXIF block, with the orientation it was held in.
  cp "$2" "${2%.jpg}-6.jpg"
  exiv2 -M"set Exif.Image.Orientation Short 1" -M"set Exif.Image.Model Ascii Bench" "$2"
  exiv2 -M"set Exif.Image.Orientation Short 6" -M"set Exif.Image.Model Ascii Bench" "${2%.jpg}-6.jpg"
}
for i in "${!photos[@]}"; do
  phone "${photos[$i]}" "$work/phone$i.jpg" &
  # At most one picture per core at once.
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n; done
done
wait

rm -rf "$dest"
mkdir -p "$dest"
for i in $(seq 0 299); do
  src=${photos[$((i % count))]}
  cp "$src" "$dest/$(printf 'p%03d' "$i")_$(basename "$src")"
  master=$((i % count))
  if [ $((i % 3)) = 2 ]; then
    cp "$work/phone$master-6.jpg" "$dest/$(printf 'q%03d' "$i")_phone_side.jpg"
  else
    cp "$work/phone$master.jpg" "$dest/$(printf 'q%03d' "$i")_phone.jpg"
  fi
done
touch "$dest/.complete"
echo "bench/photos/set600: $(find "$dest" -name '*.jpg' | wc -l) photos" >&2
