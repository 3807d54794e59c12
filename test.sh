#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite with ctest:
# once in an optimised build, and the decoder tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
pixolt_install "${PIXOLT_BUILD_PACKAGES[@]}" "${PIXOLT_TEST_PACKAGES[@]}"

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  chmod 700 "$XDG_RUNTIME_DIR"
fi
export QT_QPA_PLATFORM=offscreen

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)

if [ "${PIXOLT_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIXOLT_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs" --target sanitized_tests
  (cd build-asan && ctest --output-on-failure -j "$jobs" -L sanitize --timeout 900)
fi
