#!/usr/bin/env bash
# Shared set-up of play.sh and test.sh: installs the Debian packages the project
# needs when any is missing (with sudo when not root) and exports the build
# settings. Sourced, not run.

Q7_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

q7_missing_packages() {
  local pkg missing=()
  while read -r pkg; do
    pkg="${pkg%%#*}"
    pkg="${pkg//[[:space:]]/}"
    [ -n "$pkg" ] || continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done < "$Q7_ROOT/scripts/debian-packages.txt"
  echo "${missing[@]}"
}

q7_install_packages() {
  local missing
  missing="$(q7_missing_packages)"
  [ -n "$missing" ] || return 0
  echo "Installing Debian packages: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "error: these packages are missing and there is no sudo to install them: $missing" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || return 1
  # shellcheck disable=SC2086
  $sudo apt-get install -y -qq --no-install-recommends $missing || return 1
}

# ccache keyed on paths relative to the source root, so that a clone in another
# folder (CI) hits the cache that a session warmed.
export CCACHE_BASEDIR="$Q7_ROOT"
export CCACHE_NOHASHDIR=1
# pch_defines: the tests' precompiled header; without it ccache passes every
# test file to the compiler uncached.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# The depend mode takes a miss's headers from the compiler's dependency file
# (the build asks for one) instead of running the preprocessor once more before
# the compile (some 4 % of a test chunk's miss). Hits are found as before, by the
# direct mode.
export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"

q7_jobs() {
  nproc 2>/dev/null || echo 2
}

# q7_build <preset> [targets...]
q7_build() {
  local preset="$1"; shift
  cmake --preset "$preset" -S "$Q7_ROOT" >/dev/null || return 1
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" -j "$(q7_jobs)" --target "$@"
  else
    cmake --build --preset "$preset" -j "$(q7_jobs)"
  fi
}
