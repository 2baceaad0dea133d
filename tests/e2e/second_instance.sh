#!/usr/bin/env bash
# A second q7 started while one runs must say "It is already running" and end
# without opening a window; the first one must be unaffected.
set -u
q7="$1"
host="$2"  # a data directory the game boots on
runtime="$(mktemp -d)"
export XDG_RUNTIME_DIR="$runtime"
trap 'kill "$first" 2>/dev/null; rm -rf "$runtime"' EXIT

"$q7" --headless --gpu null --frames 600 -dir "$host" >/dev/null 2>&1 &
first=$!
# Wait until the first instance holds its lock.
for _ in $(seq 1 100); do
  ls "$runtime"/*.lock >/dev/null 2>&1 && break
  sleep 0.05
done
out="$("$q7" --headless --gpu null --frames 1 -dir "$host" 2>&1)"
status=$?
if ! grep -q "It is already running" <<<"$out"; then
  echo "second instance did not report the running one; it printed:"
  echo "$out"
  exit 1
fi
if ! kill -0 "$first" 2>/dev/null; then
  echo "the first instance ended early"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "the second instance ended with status $status, not 0"
  exit 1
fi
echo "second instance refused (exit $status)"
