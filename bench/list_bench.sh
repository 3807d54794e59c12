#!/usr/bin/env bash
# Times the image list: adding a folder of a thousand photographs (copies of
# the real-photo set) and rendering the preview of a 5120 x 2880 JPEG.
#
#   bench/list_bench.sh [build folder]     (default: build-list)
#
# The thousand copies go to <build folder>/list_bench_photos (about 1.5 GB,
# made once, never committed).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${1:-$top/build-list}
case $build in /*) ;; *) build=$top/$build ;; esac

"$here/photos.sh"
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target list_bench >/dev/null
exe=$build/bench/list_bench

set_dir=$build/list_bench_photos
if [ ! -f "$set_dir/.complete" ]; then
  rm -rf "$set_dir"
  mkdir -p "$set_dir"
  mapfile -t photos < <(find "$here/photos/jpeg" -type f | sort)
  for i in $(seq 0 999); do
    src=${photos[$((i % ${#photos[@]}))]}
    cp "$src" "$set_dir/$(printf '%04d' "$i")_$(basename "$src")"
  done
  touch "$set_dir/.complete"
fi
mapfile -t large < <(find "$here/photos/jpeg" -name "*5120x2880*" | sort)
"$exe" "$set_dir" "${large[@]}"
