#!/usr/bin/env bash
# Starts the real server program on the tests' fixture and keeps clients reading and
# writing against it for a while; then checks that every acknowledged write is stored and
# prints the answer times (p50, p99, max), the server's memory and processor time.
#
#   scripts/soak.sh [clients (1500)] [minutes (10)] [writes a second in all (5)]
#
# Builds what it needs in the build folder (BREVASTOL_BUILD_DIR, ./build by default).
# Ends with a failure when a write was lost, a client was cut or the server died.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BREVASTOL_BUILD_DIR:-$here/build}"
clients="${1:-1500}"
minutes="${2:-10}"
writes="${3:-5}"

export CCACHE_BASEDIR="$here"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
fi
cmake --build "$build" --target ServerSoakBench BrevastolServer

# Both ends of every connection live on this machine: two descriptors each.
ulimit -n "$(( 2 * clients + 1024 ))" 2>/dev/null || ulimit -n "$(ulimit -Hn)"

# The server runs headless, with its data, logs and settings in a throw-away home.
soak_home=$(mktemp -d)
trap 'rm -rf "$soak_home"' EXIT
HOME="$soak_home" XDG_CONFIG_HOME="$soak_home/config" XDG_CACHE_HOME="$soak_home/cache" \
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=UTC \
  "$build/bench/ServerSoakBench" --clients="$clients" --minutes="$minutes" --writes-per-second="$writes" \
    --threads="$(( clients >= 1000 ? 8 : 4 ))"
