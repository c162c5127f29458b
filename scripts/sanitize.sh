#!/usr/bin/env bash
# Builds the project with AddressSanitizer (with its leak checker) and
# UndefinedBehaviorSanitizer in a tree of its own and runs the tests under them. Any
# report (a use after free, an overflow, a leak, undefined behaviour) fails the test
# that caused it.
#
#   bash scripts/sanitize.sh                               # every test program
#   bash scripts/sanitize.sh DataTests SQLiteTests         # only these programs
#   bash scripts/sanitize.sh DataTests -- -R RecordStore   # and only these tests
#   bash scripts/sanitize.sh --thread                      # ThreadSanitizer: server and client tests
#
# With --thread the build has ThreadSanitizer instead and goes to build-tsan/ (or
# BREVASTOL_TSAN_BUILD_DIR); without programs it runs the server's and the client's tests,
# where the lanes, the connection loops and the main thread meet. Reports from libraries
# of the system are suppressed in scripts/sanitize-thread.supp, each with its reason.
#
# The build goes to build-sanitize/ (or BREVASTOL_SANITIZE_BUILD_DIR);
# BREVASTOL_SANITIZE_JOBS sets how many compilers and tests run at once (default 2).
# Reports that come from libraries of the system, not from this project, are suppressed in
# scripts/sanitize-leaks.supp and scripts/sanitize-undefined.supp, each with its reason.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
thread=0
if [ "${1:-}" = "--thread" ]; then
  thread=1
  shift
fi
if [ "$thread" = 1 ]; then
  build="${BREVASTOL_TSAN_BUILD_DIR:-$here/build-tsan}"
else
  build="${BREVASTOL_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
fi
jobs="${BREVASTOL_SANITIZE_JOBS:-2}"
export CCACHE_BASEDIR="$here"
# Precompiled headers make the cache refuse or miss every compile unless it may ignore
# their macros, the dates and the headers' file times: a second clone or run then hits.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

programs=()
ctest_args=()
while [ "$#" -gt 0 ]; do
  if [ "$1" = "--" ]; then
    shift
    ctest_args=("$@")
    break
  fi
  programs+=("$1")
  shift
done

if [ "$thread" = 1 ]; then
  sanitizers="-fsanitize=thread -fno-omit-frame-pointer"
  c_sanitizers=""
  if [ "${#programs[@]}" -eq 0 ]; then
    programs=(ServerTests ClientTests)
  fi
else
  sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  # The only C code is SQLite: its b-tree balancing reads page pointers through arrays the
  # object-size check takes to be too small, and a check that stops the program cannot be
  # suppressed by a rule, so that check is left out there.
  c_sanitizers="-fno-sanitize=object-size"
fi
# Optimised a little, so that the suite runs in reasonable time, with line tables for the reports.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O1 -g1" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" \
  -DCMAKE_C_FLAGS="$sanitizers $c_sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" >/dev/null
if [ "${#programs[@]}" -eq 0 ]; then
  cmake --build "$build" --parallel "$jobs"
else
  cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"
  # Only the tests of the programs that were built.
  pattern=$(printf '%s|' "${programs[@]}")
  ctest_args=(-L "^(${pattern%|})\$" "${ctest_args[@]}")
fi

# The script engine's collector scans the stack and its own heap in ways the leak checker
# cannot follow, and the engine keeps its signal handlers: the sanitizers must not replace them.
# The libraries of the system are built without frame pointers, so allocations are unwound the
# slow way: only then does a leak's stack reach the library function that made it, which is
# what the suppressions name (a library's name alone would hide our own leaks made inside it).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:allow_user_segv_handler=1:use_sigaltstack=0:handle_segv=0:handle_sigbus=0:fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$here/scripts/sanitize-leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/scripts/sanitize-undefined.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# A data race fails the test that ran into it.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/sanitize-thread.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

export QT_QPA_PLATFORM=offscreen
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
# The session bus wants its runtime folder before it starts.
mkdir -p "$test_home/run" && chmod 700 "$test_home/run"
HOME="$test_home" XDG_DATA_HOME="$test_home/data" XDG_STATE_HOME="$test_home/state" \
XDG_CONFIG_HOME="$test_home/config" XDG_RUNTIME_DIR="$test_home/run" \
  dbus-run-session -- bash -c '
    eval "$(echo -n brevastol-tests | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    # The first argument is $0, so only the job count is shifted off: the rest go to ctest.
    build=$0 jobs=$1
    shift 1
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 1800 "$@"
  ' "$build" "$jobs" "${ctest_args[@]}"
