#!/usr/bin/env bash
# Runs every benchmark (or the ones named: scripts/bench.sh ImportBench SessionWriteBench)
# with enough repetitions for a steady median, then prints one table of every aim they
# state: the aim, the median and range of the measured figure over the repetitions, and
# whether it was met. Exits non-zero when an aim is missed or a benchmark fails. For
# people, before a release; the tests run each benchmark once, briefly, so they keep
# working.
#
#   BREVASTOL_BENCH_REPETITIONS  repetitions of each benchmark (default 5)
#   BREVASTOL_BENCH_MIN_TIME     least time per repetition in seconds (default: the
#                                library's own, or the benchmark's)
#   BREVASTOL_BUILD_DIR          the build folder (default: build)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BREVASTOL_BUILD_DIR:-$here/build}"
repetitions="${BREVASTOL_BENCH_REPETITIONS:-5}"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

if [ "$#" -gt 0 ]; then
  names=("$@")
else
  names=()
  for source in "$here"/bench/*.cpp; do
    names+=("$(basename "$source" .cpp)")
  done
fi

export CCACHE_BASEDIR="$here"
cmake --build "$build" --target "${names[@]}" >"$logs/build.txt" 2>&1 || {
  cat "$logs/build.txt"
  echo "The benchmarks could not be built." >&2
  exit 2
}

arguments=("--benchmark_repetitions=$repetitions")
if [ -n "${BREVASTOL_BENCH_MIN_TIME:-}" ]; then
  arguments+=("--benchmark_min_time=$BREVASTOL_BENCH_MIN_TIME")
fi

failed=()
for name in "${names[@]}"; do
  program="$build/bench/$name"
  echo "== $name" >&2
  # Widgets are painted offscreen; nothing touches the screen.
  if ! QT_QPA_PLATFORM=offscreen "$program" "${arguments[@]}" >"$logs/$name.txt" 2>&1; then
    failed+=("$name")
    tail -n 20 "$logs/$name.txt" >&2
  fi
  # Each aim line: aim, what, the aim, median, lowest, highest, met or MISSED.
  grep -a $'^aim\t' "$logs/$name.txt" | sed "s/^aim\t/$name\t/" >>"$logs/aims.txt" || true
done

echo
printf '%-20s %-68s %-8s %10s %22s  %s\n' "benchmark" "aim" "" "median" "range" "result"
missed=0
if [ -s "$logs/aims.txt" ]; then
  while IFS=$'\t' read -r name what aim median lowest highest result; do
    printf '%-20s %-68s %-8s %10s %22s  %s\n' "$name" "$what" "$aim" "$median" "$lowest .. $highest" "$result"
    [ "$result" = met ] || missed=$((missed + 1))
  done <"$logs/aims.txt"
fi
for name in "${failed[@]}"; do
  printf '%-20s %-68s %-8s %10s %22s  %s\n' "$name" "(the program failed)" "" "" "" "FAILED"
done
echo
echo "$repetitions repetitions each; $missed aims missed, ${#failed[@]} benchmarks failed."
[ "$missed" -eq 0 ] && [ "${#failed[@]}" -eq 0 ]
