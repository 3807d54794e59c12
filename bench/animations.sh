#!/usr/bin/env bash
# Builds the animated workload in bench/animations/ (not committed): 20
# animated GIFs of 800 x 600 pixels, 24 frames each, a slow pan and zoom over
# one benchmark photo each (bench/photos.sh makes those; PHOTOS names
# another folder of them). Runs only when the set is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
photos=${PHOTOS:-$here/photos}
dest="$here/animations"
if [ -f "$dest/.complete" ]; then exit 0; fi
[ -d "$photos/jpeg" ] || "$here/photos.sh"
rm -rf "$dest"
mkdir -p "$dest"
n=0
for photo in "$photos"/jpeg/*.jpg; do
  [ $n -lt 20 ] || break
  n=$((n + 1))
  base=$(mktemp --suffix=.ppm)
  # 1600 x 1200 of the photo's middle: the frames are windows of it.
  convert "$photo" -resize 1600x1200^ -gravity center -extent 1600x1200 "$base"
  args=()
  for k in $(seq 0 23); do
    # The window shrinks from 1200 x 900 to 800 x 600 while it travels
    # from the top left to the bottom right.
    w=$((1200 - k * 400 / 23)); h=$((w * 3 / 4))
    x=$((k * (1600 - w) / 23)); y=$((k * (1200 - h) / 23))
    args+=( \( -clone 0 -crop ${w}x${h}+${x}+${y} +repage -resize 800x600! \) )
  done
  convert "$base" "${args[@]}" -delete 0 -set delay 8 -loop 0 "$dest/$(printf 'anim%02d' $n).gif"
  rm -f "$base"
done
touch "$dest/.complete"
echo "$n animations in $dest"
