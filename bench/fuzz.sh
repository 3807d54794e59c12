#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, PIXOLT_FUZZ=ON) and
# runs each for SECONDS (default 60), one after the other, one process each,
# at low priority. The targets and their seeds (the test image corpus by
# format and fuzz/seeds/) are those fuzz/CMakeLists.txt lists;
# what a run learns stays in build-fuzz/corpus/<target>/ for the next run.
# A crash, leak, timeout or memory blow-up leaves its input in
# build-fuzz/findings/; replay one with `build-fuzz/fuzz/fuzz_<target> FILE`.
#
#   bench/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
testimages=$here/../shared/testimages
build=$here/build-fuzz

command -v clang++ >/dev/null || { echo "clang is missing: apt-get install clang libclang-rt-14-dev" >&2; exit 2; }
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPIXOLT_FUZZ=ON >/dev/null
nice -n 10 cmake --build "$build" -j "$(nproc)"

# The list's items, "name|seed folder|...", with the folders' CMake variables
# filled in.
listed=$(sed -n '/^set(fuzz_targets/,/)$/p' "$here/fuzz/CMakeLists.txt" |
  grep -oE '"[a-z_]+(\|[^"]*)?"' | tr -d '"' |
  sed -e "s|\${testimages}|$testimages|g" -e "s|\${CMAKE_CURRENT_SOURCE_DIR}|$here/fuzz|g")
seeds_of() {
  grep "^$1|" <<<"$listed" | cut -d'|' -f2- | tr '|' ' '
}

targets=("$@")
if [ ${#targets[@]} = 0 ]; then
  mapfile -t targets < <(cut -d'|' -f1 <<<"$listed")
fi
mkdir -p "$build/findings"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$here/fuzz/lsan.supp
status=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  nice -n 10 "$build/fuzz/fuzz_$t" "$corpus" $(seeds_of "$t") "$here/tests/imaging/fixtures/fuzz" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
    -artifact_prefix="$build/findings/$t-" -print_final_stats=1 >"$build/findings/$t.log" 2>&1 ||
    status=1
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$t.log" | grep -o '[0-9]*$' || true)
  found=$(grep -m1 -oE 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)[^(]*|runtime error:.*' \
    "$build/findings/$t.log" || true)
  printf '%-10s %8s runs  %s\n' "$t" "${execs:-?}" "${found:-no finding}"
done
ls "$build/findings" | grep -v '\.log$' || true
exit $status
