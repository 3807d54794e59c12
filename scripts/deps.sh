#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Sourced by run.sh and test.sh. As root it runs apt-get; otherwise it prints
# the one line to run and stops.
set -euo pipefail

# shellcheck disable=SC2034 # used by the scripts that source this file
PIXOLT_BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # QSvgRenderer, which draws the program's icon (app/icons/pixoltx.svg)
  qt6-svg-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev libimagequant-dev
  # Debian 12's libheif1 links its decoders (libde265, dav1d, libaom) itself;
  # there are no separate decoder plugin packages to install. libde265-dev:
  # HEIC pictures decode through our own libde265 decoder (imaging/HeifHevc).
  libwebp-dev libheif-dev libde265-dev libavif-dev libjxl-dev
  libexif-dev libexiv2-dev
  liblcms2-dev
  libjemalloc-dev
  fonts-dejavu-core
  # Qt's own dialogs in Russian.
  qt6-translations-l10n
  fp-utils
  # rsvg-convert draws the PNG sizes of the program's icon
  librsvg2-bin
)
# shellcheck disable=SC2034 # used by the scripts that source this file
PIXOLT_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libtiff-tools imagemagick
  webp libheif-examples libavif-bin libjxl-tools
  liblcms2-utils exiv2
  # the install test validates the desktop entry and the AppStream file
  desktop-file-utils appstream file
  # GNU parallel: the converter's shards run as on many machines
  parallel
  # the tree's format is checked against .clang-format
  clang-format
)

pixolt_missing() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

pixolt_install() {
  local missing
  missing=$(pixolt_missing "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing >/dev/null
  else
    echo "Missing packages. Run:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    exit 1
  fi
}
