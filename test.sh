#!/usr/bin/env bash
# Builds the project and runs its tests. Installs what is missing on Debian 12.
#   ./test.sh               release build, every test
#   ./test.sh asan          the sanitizer build (address + undefined), every test
#   ./test.sh release -L unit   extra arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
q7_install_packages

preset="release"
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then preset="$1"; shift; fi

q7_build "$preset"
# The game's and the GPU driver's shader caches of the tests' runs go to the
# build folder, never to the user's own cache folder.
export XDG_CACHE_HOME="$PWD/build/$preset/test_cache"
mkdir -p "$XDG_CACHE_HOME"
ctest --preset "$preset" -j "$(q7_jobs)" "$@"
