#!/usr/bin/env bash
# The lossy animated WebP writer against libwebp's animation encoder on the
# same frames: each animation of the workload (bench/animations.sh) split
# into its frames and drawn at 400 wide by the converter (as it draws an
# animation's frames), then written by ours (animations_encode webp) and by
# libwebp's animation encoder under each setting named (animations_encode
# webpx); the total size, the summed encode time and the mean PSNR of the
# decoded frames against an exact 2 x 2 box downscale of the source frames.
# Usage: bench/animations_webp.sh [path/to/build] [QUALITY] [SETTINGS...]
#   SETTINGS: comma-separated name=value (see animations_encode.cpp), e.g.
#   m=5 m=4,argb=0 m=5,minsize=1 m=5,kmin=0,kmax=1
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
quality=${2:-75}
shift $(( $# > 2 ? 2 : $# ))
settings=("$@")
[ ${#settings[@]} -gt 0 ] || settings=(m=5 m=4 m=4,argb=0)
tool="$build/bench/animations_encode"
cli="$build/pixoltx-cli"
"$here/animations.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for src in "$here"/animations/*.gif; do
  name=$(basename "$src" .gif)
  mkdir -p "$work/src/$name" "$work/ref/$name" "$work/drawn/$name"
  convert "$src" -coalesce +adjoin "$work/src/$name/f%02d.gif"
  convert "$src" -coalesce -scale 50% +adjoin "$work/ref/$name/f%02d.png"
  "$cli" -o "$work/drawn/$name" -f png -W 400 --keep-proportions "$work/src/$name"/*.gif \
    >/dev/null 2>&1 || { echo "the converter failed on $name" >&2; exit 1; }
done
printf '%-32s %10s %9s %9s\n' writer total_KiB ms psnr
encode() { # label, then the animations_encode mode and its arguments before the frames
  local label=$1; shift
  local bytes=0 ms=0 psnr=0 n=0 b t p
  for dir in "$work"/drawn/*; do
    name=$(basename "$dir")
    read -r b t < <("$tool" "$1" "$work/out.webp" "${@:2}" "$dir"/f*.png)
    p=$("$tool" psnr "$work/out.webp" "$work/ref/$name"/f*.png)
    bytes=$((bytes + b)); ms=$((ms + t)); psnr=$(echo "$psnr + $p" | bc -l); n=$((n + 1))
  done
  printf '%-32s %10.1f %9d %9.3f\n' "$label" "$(echo "$bytes / 1024" | bc -l)" "$ms" \
    "$(echo "$psnr / $n" | bc -l)"
}
encode "ours q$quality" webp "$quality"
for s in "${settings[@]}"; do
  encode "libwebp q$quality $s" webpx "$quality" "$s"
done
