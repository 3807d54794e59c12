#!/usr/bin/env bash
# Runs the converter once per file over the test corpus's must-refuse files
# (manifest.tsv rows with expect "reject") and prints what each refusal cost:
# seconds and peak resident memory, worst first, then the worst of each.
# A refusal must stay under 64 MiB and one second; the script exits 1 when
# one does not, or when a must-refuse file was converted.
#
#   bench/rejections.sh [CONVERTER] [CORPUS]
#
# CONVERTER defaults to build/pixoltx-cli, CORPUS to ../shared/testimages.
# PIXOLT_EXPECT=either measures the "either" rows instead.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/pixoltx-cli}
corpus=${2:-$here/../shared/testimages}
expect=${PIXOLT_EXPECT:-reject}
limit_kib=$((64 * 1024))
limit_s=1.0

[ -x "$cli" ] || { echo "no converter at $cli (build it: cmake --build build --target pixoltx-cli)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package: time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
results="$work/results.tsv"
: >"$results"
converted=0

while IFS=$'\t' read -r file _format verdict _rest; do
  [ "$verdict" = "$expect" ] || continue
  out="$work/out"
  rm -rf "$out" && mkdir -p "$out"
  status=0
  /usr/bin/time -f "%e %M" -o "$work/time" timeout 20 "$cli" -o "$out" -f png "$corpus/$file" \
    >/dev/null 2>&1 || status=$?
  read -r secs kib <"$work/time" || { secs=20; kib=0; }
  # time prints "Command exited with non-zero status N" before the figures.
  if ! [[ $secs =~ ^[0-9.]+$ ]]; then read -r secs kib < <(tail -1 "$work/time"); fi
  outcome=refused
  if [ "$status" = 0 ]; then outcome=converted; fi
  if [ "$status" -ge 124 ]; then outcome="killed($status)"; fi
  if [ "$expect" = reject ] && [ "$outcome" = converted ]; then converted=$((converted + 1)); fi
  printf '%s\t%s\t%s\t%s\n' "$secs" "$kib" "$outcome" "$file" >>"$results"
done < <(tail -n +2 "$corpus/manifest.tsv")

count=$(wc -l <"$results")
echo "== $count '$expect' files; the ten largest peaks (seconds, MiB, outcome, file)"
sort -t$'\t' -k2,2nr "$results" | head -10 |
  awk -F'\t' '{printf "%6.2f s %8.1f MiB  %-10s %s\n", $1, $2 / 1024, $3, $4}'
worst_mem=$(sort -t$'\t' -k2,2nr "$results" | head -1)
worst_time=$(sort -t$'\t' -k1,1gr "$results" | head -1)
echo "== worst memory: $(awk -F'\t' '{printf "%.2f s, %.1f MiB, %s (%s)", $1, $2 / 1024, $4, $3}' <<<"$worst_mem")"
echo "== worst time:   $(awk -F'\t' '{printf "%.2f s, %.1f MiB, %s (%s)", $1, $2 / 1024, $4, $3}' <<<"$worst_time")"

over=$(awk -F'\t' -v k="$limit_kib" -v s="$limit_s" '$2 > k || $1 > s' "$results" | wc -l)
echo "== over 64 MiB or 1 s: $over; must-refuse files converted: $converted"
[ "$over" = 0 ] && [ "$converted" = 0 ]
