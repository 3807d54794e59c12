#!/usr/bin/env bash
# Builds the Debian package pixoltx_<version>_<arch>.deb into the project's
# folder, from a build configured for /usr (build-deb/), and checks its
# contents and Depends. Extra CMake options may come in PIXOLT_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
pixolt_install "${PIXOLT_BUILD_PACKAGES[@]}" dpkg-dev file

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
read -ra extra <<<"${PIXOLT_CMAKE_ARGS:-}"
# The tests and the benchmarks are not packaged: not building them saves time.
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DPIXOLT_TESTS=OFF -DPIXOLT_BENCH=OFF "${launcher[@]}" "${extra[@]}" >/dev/null
cmake --build build-deb -j "$(nproc)"
# Packages of earlier versions would make the name ambiguous here and the
# README's "apt install ./pixoltx_*.deb" install two versions at once.
rm -f build-deb/pixoltx_*.deb pixoltx_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
deb=$(ls build-deb/pixoltx_*.deb)
cp "$deb" .
scripts/check-deb.sh "$(basename "$deb")"
basename "$deb"
