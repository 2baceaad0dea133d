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
# The tests' caches (the game's and the GPU driver's shaders) go to the build
# folder's test_cache, never to the user's own: CTest sets that up itself
# (tests/CMakeLists.txt), however it is started.
ctest --preset "$preset" -j "$(q7_jobs)" "$@"
