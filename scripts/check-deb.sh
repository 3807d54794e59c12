#!/usr/bin/env bash
# Usage: check-deb.sh pixoltx_<version>_<arch>.deb
# Checks the package's name, its file list and its Depends.
set -euo pipefail
deb=$1
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
id=com.quorna.PixoltX

[[ $(basename "$deb") =~ ^pixoltx_[0-9.]+_$(dpkg --print-architecture)\.deb$ ]] ||
    fail "file name $(basename "$deb")"
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
    /usr/bin/pixoltx /usr/bin/pixoltx-cli
    /usr/share/pixoltx/help.chm /usr/share/pixoltx/help-html/
    /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/$id.svg
    /usr/share/icons/hicolor/48x48/apps/$id.png /usr/share/icons/hicolor/256x256/apps/$id.png
    /usr/share/man/man1/pixoltx.1 /usr/share/man/man1/pixoltx-cli.1
    /usr/share/bash-completion/completions/pixoltx-cli
)
for f in "${expected[@]}"; do
    grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
# Nothing outside /usr, nothing of the build tree.
grep -vE '^/(usr(/.*)?)?$' <<<"$files" | grep . && fail "files outside /usr"
grep -q "/usr/local" <<<"$files" && fail "files under /usr/local"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6 qt6-qpa-plugins \
    libturbojpeg0 libpng16-16 libtiff6 libgif7 libwebp7 libheif1 libavif15 libjxl0.7 libexiv2-27 \
    liblcms2-2 libimagequant0 libexif12; do
    grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
exit $failed
