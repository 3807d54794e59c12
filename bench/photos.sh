#!/usr/bin/env bash
# Builds the real-photo set of the benchmarks in bench/photos/ (not committed):
# the JPEG photographs of at least 2560 x 1600 pixels and ten large PNG
# pictures from Debian's wallpaper packages. Runs only when the set is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dest="$here/photos"
if [ -f "$dest/.complete" ]; then exit 0; fi

need=()
for tool in identify dpkg apt-get; do command -v "$tool" >/dev/null || need+=("$tool"); done
if ! command -v identify >/dev/null; then
  if [ "$(id -u)" = 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -qq imagemagick >/dev/null
  else echo "Install imagemagick first: sudo apt-get install -y imagemagick" >&2; exit 1; fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download plasma-workspace-wallpapers lomiri-wallpapers-20.04 ukui-wallpapers >/dev/null 2>&1 || {
  apt-get update -qq && apt-get download plasma-workspace-wallpapers lomiri-wallpapers-20.04 ukui-wallpapers >/dev/null
}
for f in *.deb; do dpkg -x "$f" x; done

rm -rf "$dest"
mkdir -p "$dest/jpeg" "$dest/png"
n=0
# Name each picture after its folder so that the many "2560x1600.jpg" stay apart.
while IFS= read -r f; do
  read -r w h < <(identify -format "%w %h\n" "$f[0]" 2>/dev/null | head -1) || continue
  [ "${w:-0}" -ge 2560 ] && [ "${h:-0}" -ge 1600 ] || continue
  name=$(echo "$f" | sed 's#^x/##; s#/#_#g; s#usr_share_wallpapers_##; s#_contents_images##')
  cp "$f" "$dest/jpeg/$name"
  n=$((n + 1))
done < <(find x -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) | sort)

m=0
while IFS= read -r f; do
  read -r w h < <(identify -format "%w %h\n" "$f" 2>/dev/null | head -1) || continue
  [ "${w:-0}" -ge 3640 ] || continue
  name=$(echo "$f" | sed 's#^x/##; s#/#_#g; s#usr_share_wallpapers_##; s#_contents_images##')
  cp "$f" "$dest/png/$name"
  m=$((m + 1))
  [ "$m" -ge 10 ] && break
done < <(find x -type f -iname '*.png' | sort)

touch "$dest/.complete"
echo "bench/photos: $n JPEG photographs, $m PNG pictures" >&2
