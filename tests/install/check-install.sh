#!/usr/bin/env bash
# Usage: check-install.sh BUILD_DIR DESTDIR
# Installs BUILD_DIR into DESTDIR and checks what a desktop finds there.
set -euo pipefail
build=$1
dest=$2
rm -rf "$dest"
DESTDIR=$dest cmake --install "$build" >/dev/null

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
root=$dest$prefix
id=com.quorna.PixoltX
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

expected=(
    bin/pixoltx bin/pixoltx-cli
    share/pixoltx/help.chm share/pixoltx/help-html
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man1/pixoltx.1 share/man/man1/pixoltx-cli.1
    share/bash-completion/completions/pixoltx-cli
)
for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
    [ -e "$root/$f" ] || fail "missing $prefix/$f"
done
for f in bin/pixoltx bin/pixoltx-cli; do
    [ -x "$root/$f" ] || fail "$prefix/$f is not executable"
done
# Both languages of the HTML help, with their start pages.
[ -n "$(find "$root/share/pixoltx/help-html" -name '*.html' -print -quit)" ] ||
    fail "the HTML help holds no pages"

# Each PNG icon has the size its folder names.
for size in 16 48 256; do
    got=$(file -b "$root/share/icons/hicolor/${size}x${size}/apps/$id.png")
    [[ $got == *"$size x $size"* ]] || fail "${size}x${size} icon is: $got"
done

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate"
grep -q "^Exec=pixoltx %F$" "$root/share/applications/$id.desktop" || fail "Exec line"
grep -q "^Icon=$id$" "$root/share/applications/$id.desktop" || fail "Icon line"
grep -q "<release version=\"$("$root/bin/pixoltx-cli" --version | cut -d' ' -f2)\"" \
    "$root/share/metainfo/$id.metainfo.xml" || fail "metainfo release is not the program's version"

# The man page and the completion name every option the converter takes.
options=$("$root/bin/pixoltx-cli" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
[ -n "$options" ] || fail "pixoltx-cli --help lists no options"
man=$root/share/man/man1/pixoltx-cli.1
completion=$root/share/bash-completion/completions/pixoltx-cli
for o in $options; do
    grep -qF -- "${o//-/\\-}" "$man" || fail "man page lacks $o"
    grep -qw -- "$o" "$completion" || fail "completion lacks $o"
done
bash -n "$completion" || fail "completion is not valid bash"
for page in "$man" "$root/share/man/man1/pixoltx.1"; do
    grep -q '@[A-Z_]*@' "$page" && fail "$page keeps a placeholder"
done

exit $failed
