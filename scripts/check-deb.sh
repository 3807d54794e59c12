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
    "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml"
    "/usr/share/icons/hicolor/scalable/apps/$id.svg"
    "/usr/share/icons/hicolor/48x48/apps/$id.png" "/usr/share/icons/hicolor/256x256/apps/$id.png"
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
# One package name a line, without versions; alternatives count each.
depends_names=$(tr ',|' '\n' <<<"$depends" | sed -e 's/([^)]*)//' -e 's/ //g')
# Debian 12's packages of the libraries the two programs link (readelf -d:
# NEEDED, then dpkg -S on the file ldd finds), as dpkg-shlibdeps must find
# them: JPEG goes through libjpeg's API (libjpeg62-turbo), not TurboJPEG's.
linked=(libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6concurrent6 libqt6svg6
    libjpeg62-turbo libpng16-16 libtiff6 libgif7 libwebp7 libwebpdemux2 libheif1 libavif15 libjxl0.7
    libexiv2-27 liblcms2-2 libimagequant0 libexif12 libjemalloc2)
# Loaded at run time without being linked, so named in cmake/Packaging.cmake.
loaded=(qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core)
for pkg in "${linked[@]}" "${loaded[@]}"; do
    grep -qxF "$pkg" <<<"$depends_names" || fail "Depends lacks $pkg: $depends"
done
# A development package in Depends would mean a link to an unversioned .so.
grep -q -- '-dev$' <<<"$depends_names" && fail "Depends names a -dev package: $depends"
exit $failed
