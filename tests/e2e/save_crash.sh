#!/usr/bin/env bash
# A save killed at any moment of its write leaves the slot holding one whole
# save, the old or the new, never a cut file: the writer saves slot 0 over and
# over through the storefront stand-in and is killed (SIGKILL) after varied
# delays; each time the slot must pass the game's own load checks and hold 1
# or 2 medals (the two saves the writer alternates).
writer="$1"
q7tool="$2"
. "$(dirname "$0")/script_common.sh"
export XDG_DATA_HOME="$work/data"
slot="$XDG_DATA_HOME/briselvekto-q7/remote/SAVE-DATA00.dat"
cd "$work" || fail "no scratch folder"

kills=0
for delay in 0 0.001 0.002 0.003 0.005 0.008 0.013 0.021 0.034 0.055 0.089 0.144 0.2 0.3; do
  for _ in 1 2; do
    rm -f ready
    "$writer" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 500); do [ -e ready ] && break; sleep 0.01; done
    [ -e ready ] || { kill -9 "$pid" 2>/dev/null; fail "the writer never wrote its first save"; }
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    kills=$((kills + 1))
    "$q7tool" save check "$slot" >/dev/null 2>"$work/err" || fail "after a kill ($delay s): $(cat "$work/err")"
    # The slot header's medals come first in the dump.
    medals=$("$q7tool" save dump "$slot" | grep -o '"medals": *[0-9]*' | head -1 | tr -d ' ')
    case "$medals" in '"medals":1' | '"medals":2') ;; *) fail "after a kill ($delay s) the slot holds $medals" ;; esac
  done
done
echo "save crash: $kills kills, the slot whole each time"
