#!/usr/bin/env bash
# Installs what is needed, builds the programs and starts the development environment.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BREVASTOL_BUILD_DIR:-$here/build}"

export CCACHE_BASEDIR="$here"
# Precompiled headers make the cache refuse or miss every compile unless it may ignore
# their macros, the dates and the headers' file times: a second clone or run then hits.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

bash "$here/scripts/install.sh"
# The same configuration as scripts/test.sh, which builds in the same folder: with another
# one each script would rebuild everything the other had built.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build "$build" --parallel "$(nproc)" --target Brevastol BrevastolPlayer BrevastolServer

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is set; starting the development environment on a virtual display (xvfb-run)."
  exec xvfb-run -a "$build/ide/Brevastol" "$@"
fi
exec "$build/ide/Brevastol" "$@"
