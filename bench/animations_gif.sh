#!/usr/bin/env bash
# The GIF writer against ImageMagick's on the same frames: each animation of
# the workload (bench/animations.sh) drawn once at 400 wide by ImageMagick,
# its frames kept as PNG, then written as GIF by ours (animations_encode)
# and by ImageMagick (-layers optimize); the sizes, and the PSNR of each
# output's decoded frames against the frames given.
# Usage: bench/animations_gif.sh [path/to/build]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool="$build/bench/animations_encode"
"$here/animations.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-8s %9s %7s %9s %7s\n' file ours_KiB psnr im_KiB psnr
for src in "$here"/animations/*.gif; do
  name=$(basename "$src" .gif)
  mkdir -p "$work/$name"
  convert "$src" -coalesce -resize 400x +adjoin "$work/$name/f%02d.png"
  frames=("$work/$name"/f*.png)
  read -r ours _ < <("$tool" encode "$work/$name.ours.gif" "${frames[@]}")
  convert "${frames[@]}" -set delay 8 -loop 0 -layers optimize "$work/$name.im.gif"
  theirs=$(stat -c %s "$work/$name.im.gif")
  p1=$("$tool" psnr "$work/$name.ours.gif" "${frames[@]}")
  p2=$("$tool" psnr "$work/$name.im.gif" "${frames[@]}")
  printf '%-8s %9.1f %7s %9.1f %7s\n' "$name" "$(echo "$ours / 1024" | bc -l)" "$p1" \
    "$(echo "$theirs / 1024" | bc -l)" "$p2"
done | tee "$work/table"
awk 'NR > 0 { a += $2; p += $3; b += $4; q += $5; n++ }
     END { printf "%-8s %9.1f %7.3f %9.1f %7.3f\n", "mean", a / n, p / n, b / n, q / n }' "$work/table"
