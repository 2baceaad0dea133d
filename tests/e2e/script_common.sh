# Sourced by the e2e scripts: a scratch folder removed on exit, and fail().
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
