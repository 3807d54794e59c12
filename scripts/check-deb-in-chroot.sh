#!/usr/bin/env bash
# Usage (as root): check-deb-in-chroot.sh pixoltx_<version>_<arch>.deb [ROOT]
# Debootstraps a clean Debian 12 into ROOT (default /var/tmp/pixoltx-chroot),
# installs the package there with apt, starts the program the way the menu
# entry does (its Exec line) with two image files under xvfb-run, and takes a
# screenshot (pixoltx-chroot-shot.png beside the package); then checks that
# the help is found and that the package is removed without leftovers.
# Takes ten minutes or more; not part of the test suite.
set -euo pipefail
deb=$(realpath "$1")
root=${2:-/var/tmp/pixoltx-chroot}
shot=$(dirname "$deb")/pixoltx-chroot-shot.png
# The mirror this machine's apt uses.
mirror=$(grep -hoE 'https?://[^ ]+/debian/?' /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null |
    grep -v security | head -1)
mirror=${mirror:-http://deb.debian.org/debian}

command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
if [ ! -x "$root/usr/bin/apt-get" ]; then
    debootstrap --variant=minbase bookworm "$root" "$mirror"
fi

mounts=()
cleanup() {
    for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null || true; done
}
trap cleanup EXIT
for m in proc sys dev; do
    mount --bind "/$m" "$root/$m"
    mounts+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

in_root apt-get update -qq
in_root apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
in_root apt-get install -y -qq --no-install-recommends xvfb xauth imagemagick >/dev/null

# A user's home with the update check and the news off, and two photos.
cat >"$root/tmp/run.sh" <<'INNER'
set -eu
export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/run
mkdir -p "$HOME/.config/Quorna Software" "$XDG_RUNTIME_DIR" /tmp/photos
chmod 700 "$XDG_RUNTIME_DIR"
printf '[General]\nCheckNews=0\nAutoCheckUpdate=0\nWebHost=127.0.0.1:9\nUpdateHost=127.0.0.1:9\nShowGreeting=true\n' \
    >"$HOME/.config/Quorna Software/PixoltX.conf"
convert -size 640x480 gradient:skyblue-navy /tmp/photos/sky.jpg
convert -size 320x240 xc:orange /tmp/photos/orange.png
desktop=/usr/share/applications/com.quorna.PixoltX.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
cmd=${exec_line/\%F/\/tmp\/photos\/sky.jpg \/tmp\/photos\/orange.png}
echo "starting: $cmd"
xvfb-run -a -s '-screen 0 1280x800x24' sh -c "$cmd & sleep 8; import -window root /tmp/shot.png; kill \$!"
INNER
in_root sh /tmp/run.sh
cp "$root/tmp/shot.png" "$shot"
echo "screenshot: $shot"

# The help the program checks, where the installed program looks.
in_root test -f /usr/share/pixoltx/help.chm
in_root sh -c 'ls /usr/share/pixoltx/help-html/*/*.html >/dev/null'

in_root apt-get purge -y -qq pixoltx >/dev/null
left=$(in_root sh -c 'ls -d /usr/bin/pixoltx* /usr/share/pixoltx /usr/share/applications/com.quorna.PixoltX.desktop 2>/dev/null || true')
if [ -n "$left" ]; then
    echo "FAIL: left after removal: $left" >&2
    exit 1
fi
echo "installed, started, removed cleanly"
