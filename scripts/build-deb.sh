#!/usr/bin/env bash
# Builds the Debian package pixoltx_<version>_<arch>.deb into the project's
# folder, from a build configured for /usr (build-deb/), and checks its
# contents and Depends.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
pixolt_install "${PIXOLT_BUILD_PACKAGES[@]}" dpkg-dev file

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DPIXOLT_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build-deb -j "$(nproc)"
(cd build-deb && cpack -G DEB >/dev/null)
deb=$(ls build-deb/pixoltx_*.deb)
cp "$deb" .
scripts/check-deb.sh "$(basename "$deb")"
echo "$(basename "$deb")"
