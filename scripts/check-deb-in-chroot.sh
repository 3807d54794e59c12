#!/usr/bin/env bash
# Usage (as root): check-deb-in-chroot.sh pixoltx_<version>_<arch>.deb [ROOT]
# Debootstraps a clean Debian 12 into ROOT (default /var/tmp/pixoltx-chroot)
# from this machine's apt mirror, installs the package there with apt (without
# the recommended packages), checks that what the program loads at run time
# came with it, starts the program the way the menu entry does (its Exec line)
# with two image files under xvfb-run, and takes a screenshot
# (pixoltx-chroot-shot.png beside the package); then checks that the help is
# in place and that the purge leaves none of the package's files. A few
# minutes the first time; not part of the test suite.
set -euo pipefail
deb=$(realpath "$1")
root=${2:-/var/tmp/pixoltx-chroot}
shot=$(dirname "$deb")/pixoltx-chroot-shot.png
# The mirror this machine's apt uses: the first URI of an active line, in the
# one-line format ("deb [opts] URI suite") or in deb822 ("URIs: URI"). Comments
# are skipped: Debian's images keep a snapshot address there that apt does not use.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' |
    awk '$1 == "deb" { print $2 } $1 == "URIs:" { print $2 }' |
    grep -v -- '-security' | head -1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
echo "mirror: $mirror"

command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
if [ ! -x "$root/usr/bin/apt-get" ]; then
    debootstrap --variant=minbase bookworm "$root" "$mirror"
fi

mounts=()
cleanup() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
# Debootstrap's root has no services to start; policy-rc.d says so to the
# maintainer scripts of what apt installs.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
# /dev/pts too: apt's terminal log needs it.
for m in proc sys dev dev/pts; do
    mount --bind "/$m" "$root/$m"
    mounts+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

in_root apt-get update -qq
# Without the recommended packages: what the program needs at run time must
# come with Depends alone. The screenshot tools come afterwards, so that they
# cannot bring a library the package forgot.
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >/dev/null
failed=0
# Loaded at run time, not linked, so dpkg-shlibdeps cannot see them: the xcb
# platform plugin, the SVG image plugin, Qt's Russian texts, and a font with
# Cyrillic letters (also the stand-in for the watermark's default font).
for f in /usr/lib/*/qt6/plugins/platforms/libqxcb.so /usr/lib/*/qt6/plugins/imageformats/libqsvg.so \
    /usr/share/qt6/translations/qtbase_ru.qm /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; do
    if ! in_root sh -c "ls $f" >/dev/null 2>&1; then
        echo "FAIL: the install lacks $f" >&2
        failed=1
    fi
done
in_root apt-get install -y -qq --no-install-recommends xvfb xauth imagemagick >/dev/null

# A user's home with the update check and the news off, and two photos.
cat >"$root/tmp/run.sh" <<'INNER'
set -eu
export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/run
mkdir -p "$HOME/.config/Quorna Software" "$XDG_RUNTIME_DIR" /tmp/photos
chmod 700 "$XDG_RUNTIME_DIR"
printf '[General]\nCheckNews=0\nAutoCheckUpdate=0\nWebHost=127.0.0.1:9\nUpdateHost=127.0.0.1:9\nShowGreeting=1\n' \
    >"$HOME/.config/Quorna Software/PixoltX.conf"
convert -size 640x480 gradient:skyblue-navy /tmp/photos/sky.jpg
convert -size 320x240 xc:orange /tmp/photos/orange.png
desktop=/usr/share/applications/com.quorna.PixoltX.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
# %F, the desktop entry's place for the files (sed: the chroot's sh is dash).
cmd=$(printf '%s\n' "$exec_line" | sed 's|%F|/tmp/photos/sky.jpg /tmp/photos/orange.png|')
echo "starting: $cmd"
# The screenshot is taken only while the program still runs: a crash at start
# would otherwise leave an empty screen and no failure.
xvfb-run -a -s '-screen 0 1280x800x24' sh -c "$cmd >/tmp/pixoltx.log 2>&1 & pid=\$!; sleep 8;
    kill -0 \$pid || { echo 'the program ended early:'; cat /tmp/pixoltx.log; exit 1; } >&2
    import -window root /tmp/shot.png; kill \$pid; wait \$pid"
if [ -s /tmp/pixoltx.log ]; then
    echo "the program said:"
    cat /tmp/pixoltx.log
fi
INNER
in_root sh /tmp/run.sh
cp "$root/tmp/shot.png" "$shot"
echo "screenshot: $shot"

# The help the program checks, where the installed program looks.
in_root test -f /usr/share/pixoltx/help.chm
in_root sh -c 'ls /usr/share/pixoltx/help-html/*/*.html >/dev/null'

# Everything the package put down, to look for after the purge. Folders that
# another package owns too (/usr/share/man/man1, ...) may stay.
in_root dpkg-query -L pixoltx >"$root/tmp/pixoltx.list"
in_root apt-get purge -y -qq pixoltx >/dev/null
# shellcheck disable=SC2016 # the loop runs in the chroot's shell
left=$(in_root sh -c 'while read -r p; do
    case $p in /. | /) continue ;; esac
    [ -e "$p" ] || continue
    if [ -d "$p" ] && dpkg-query -S "$p" >/dev/null 2>&1; then continue; fi
    echo "$p"
done </tmp/pixoltx.list')
if [ -n "$left" ]; then
    echo "FAIL: left after removal: $left" >&2
    failed=1
fi
# Back to the bare root, so that a second run installs the Depends afresh
# (what the package forgot would otherwise be found from the first run).
in_root apt-get purge -y -qq xvfb xauth imagemagick >/dev/null
in_root apt-get autopurge -y -qq >/dev/null
[ "$failed" = 0 ] || exit 1
echo "installed, started, removed cleanly ($(wc -l <"$root/tmp/pixoltx.list") paths of the package checked)"
