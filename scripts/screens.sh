#!/usr/bin/env bash
# Walks the newcomer's path through the development environment (the end-to-end test) and
# keeps a picture of each step in docs/screens/, for the README.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BREVASTOL_BUILD_DIR:-$here/build}"
screens="$here/docs/screens"

export CCACHE_BASEDIR="$here"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

bash "$here/scripts/install.sh"
# The same configuration as scripts/test.sh and scripts/run.sh, so nothing is built twice.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build "$build" --parallel "$(nproc)" --target Ide_endtoendTests Brevastol BrevastolPlayer brevastol_user_driver

rm -rf "$screens"
mkdir -p "$screens"
BREVASTOL_SCREENS="$screens" ctest --test-dir "$build" -R '^Ide_endtoendTests\.' --output-on-failure --timeout 900
echo "== $(ls "$screens" | wc -l) pictures in $screens"
