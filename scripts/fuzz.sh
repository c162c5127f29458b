#!/usr/bin/env bash
# Coverage-guided fuzzing of every reader of outside input (the targets in fuzz/): builds
# them with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in a tree of
# their own, then runs each one for a bounded time, several at once. Any finding (a crash,
# an exception other than BrevastolError, a leak, a hang, undefined behaviour, a broken
# property) fails the run.
#
#   bash scripts/fuzz.sh                 # every target for 60 s: the longer run
#   bash scripts/fuzz.sh 600 XMLReader   # ten minutes of one target
#
# The tests replay every target's seeds in the normal build (FuzzReplay.*). Inputs that found
# something new are kept in ‹build›/corpus/‹target›/ (the seeds in fuzz/seeds/ are only
# read); a finding is saved in ‹build›/findings/‹target›/ and replays with
# ‹build›/‹target› ‹file›. The build goes to build-fuzz/ (or BREVASTOL_FUZZ_BUILD_DIR);
# BREVASTOL_FUZZ_JOBS sets how many targets run at once (default: the processor count).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BREVASTOL_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${1:-60}"
[ "$#" -gt 0 ] && shift
jobs="${BREVASTOL_FUZZ_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$here"
# Precompiled headers make the cache refuse or miss every compile unless it may ignore
# their macros, the dates and the headers' file times: a second clone or run then hits.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

cmake -S "$here/fuzz" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" --parallel "$(nproc)"

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  mapfile -t targets < "$build/fuzz-targets.txt"
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
mkdir -p "$build/logs"

run_target() {
  local name=$1
  mkdir -p "$build/corpus/$name" "$build/findings/$name"
  # -timeout: one input taking this long is a hang; -rss_limit_mb also caps any single
  # allocation, so a length taken on trust from a header is a finding.
  "$build/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/$name/" -print_final_stats=1 \
    "$build/corpus/$name" "$here/fuzz/seeds/$name" >"$build/logs/$name.log" 2>&1
}

failed=()
declare -A running=()
finish_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local name=${running[$pid]}
  unset "running[$pid]"
  if [ "$status" -eq 0 ]; then
    printf '== fuzz %-24s ok (%s runs)\n' "$name" \
      "$(awk '/stat::number_of_executed_units/ { print $2 }' "$build/logs/$name.log")"
  else
    printf '== fuzz %-24s FINDING (exit %s), log: %s\n' "$name" "$status" "$build/logs/$name.log"
    tail -n 60 "$build/logs/$name.log"
    failed+=("$name")
  fi
}

for name in "${targets[@]}"; do
  if [ ! -x "$build/$name" ]; then
    echo "No fuzz target named $name." >&2
    exit 2
  fi
  while [ "${#running[@]}" -ge "$jobs" ]; do finish_one; done
  run_target "$name" &
  running[$!]=$name
done
while [ "${#running[@]}" -gt 0 ]; do finish_one; done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "== fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "== fuzzing: ${#targets[@]} targets, ${seconds} s each, no findings"
