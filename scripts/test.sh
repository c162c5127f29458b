#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BREVASTOL_BUILD_DIR:-$here/build}"
jobs=$(nproc)

# Clones in other folders share the compiler cache: paths below the tree are hashed relative to it.
export CCACHE_BASEDIR="$here"
# Precompiled headers make the cache refuse or miss every compile unless it may ignore
# their macros, the dates and the headers' file times: a second clone or run then hits.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

start=$(date +%s)
bash "$here/scripts/install.sh"
installed=$(date +%s)

# Optimised as shipped, without debug information: it costs a third of the compile time.
# scripts/run.sh configures the same folder the same way; change both together.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build "$build" --parallel "$jobs"
built=$(date +%s)

export QT_QPA_PLATFORM=offscreen
# Keyring tests need a session bus with an unlocked Secret Service, found through
# DBUS_SESSION_BUS_ADDRESS. Each test program makes a home of its own as well (see
# tests/common/TestProcess.h); the bus and the keyring get this throw-away one.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
status=0
HOME="$test_home" XDG_DATA_HOME="$test_home/data" XDG_STATE_HOME="$test_home/state" \
XDG_CONFIG_HOME="$test_home/config" XDG_RUNTIME_DIR="$test_home/run" \
  dbus-run-session -- bash -c '
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    eval "$(echo -n brevastol-tests | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    ctest --test-dir "$0" --output-on-failure --parallel "$1" --timeout 600
  ' "$build" "$jobs" || status=$?
finished=$(date +%s)

# The tests replay every fuzz target's seeds (FuzzReplay.*); fuzzing itself, with its
# own clang build, is scripts/fuzz.sh.
echo "== install $((installed - start)) s, build $((built - installed)) s, tests $((finished - built)) s"
exit "$status"
