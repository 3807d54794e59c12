#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite with ctest:
# once in an optimised build, and the decoder tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Under CI=true (as .ci/run sets it) a skipped test fails the run: a skip is a
# check that did not happen, and ctest counts a test program whose tests skip
# as passed. Each GoogleTest program notes its skips in an XML report of its
# own, ctest's JUnit report the tests it did not run at all.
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

# run_tests BUILD_DIR [ctest options...]
run_tests() {
  local dir=$1
  shift
  local reports="$PWD/$dir/test-reports"
  rm -rf "$reports"
  mkdir -p "$reports/gtest"
  (cd "$dir" && GTEST_OUTPUT="xml:$reports/gtest/" ctest --output-junit "$reports/ctest.xml" "$@")
  if [ "${CI:-}" = true ]; then
    local skipped
    skipped=$({
      grep -h -o '<testcase [^>]*result="skipped"[^>]*>' "$reports"/gtest/*.xml || true
      grep -h -o '<testcase [^>]*status="\(notrun\|disabled\)"[^>]*>' "$reports/ctest.xml" || true
    } | sed -n 's/.*<testcase name="\([^"]*\)".*classname="\([^"]*\)".*/\2.\1/p')
    if [ -n "$skipped" ]; then
      echo "Skipped tests fail the run (reports in $reports):" >&2
      echo "$skipped" | sed 's/^/  /' >&2
      return 1
    fi
  fi
}

# The tree stays as .clang-format formats it: a difference fails the run and
# names the file (`clang-format -i FILE` mends it).
if [ -d .git ] || git rev-parse --git-dir >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
run_tests build --output-on-failure -j "$jobs" --timeout 600

if [ "${PIXOLT_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIXOLT_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs" --target sanitized_tests
  run_tests build-asan --output-on-failure -j "$jobs" -L sanitize --timeout 900
fi
