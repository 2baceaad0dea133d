#!/usr/bin/env bash
# The prologue's quay loaded with --trace-world, headless on Vulkan: the
# stage's load states 1 to 7 in order for model/bg/HARBOUR.KTC, its
# collision build with the quay's strip meshes before the loaded line, and
# the loaded line as an event: --screenshot-on waits on it, takes its picture
# and ends the run there. No error on the way.
q7="$1"
data_dir="$2"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

loaded="stage: model/bg/HARBOUR.KTC state 7"
run_sample_game 300 --gpu vulkan --frames 3000 --script chap0/prologue_top --trace-world --no-light-pass \
  --screenshot-on "$loaded" --screenshot "$work/loaded.png" >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
grep -E 'error:' "$work/out" >"$work/errors" && fail "errors: $(cat "$work/errors")"
grep -qF "screenshot on \"$loaded\"" "$work/out" || fail "the loaded line was not an event: $(grep -i stage "$work/out")"
[ -s "$work/loaded.png" ] || fail "no picture at the loaded line"
# The quay's states up to the loaded line, one line each, in order.
states="$(sed -n 's|^stage: model/bg/HARBOUR\.KTC state \([0-9]*\)$|\1|p' "$work/out" | tr '\n' ' ')"
case "$states" in
  "1 2 3 4 5 6 7 "*) ;;
  *) fail "the quay's load states: \"$states\": $(grep -i stage "$work/out")" ;;
esac
# Its collision, built before the stage counts as loaded.
collision="$(grep -n '^stage collision: [0-9]* strip meshes$' "$work/out" | head -1)"
[ -n "$collision" ] || fail "no collision build traced: $(grep -i stage "$work/out")"
meshes="$(echo "$collision" | sed 's/.*: \([0-9]*\) strip meshes/\1/')"
[ "$meshes" -gt 0 ] || fail "the quay's collision has no strip meshes: $collision"
[ "${collision%%:*}" -lt "$(grep -n "^$loaded\$" "$work/out" | head -1 | cut -d: -f1)" ] ||
  fail "the collision line comes after the loaded line"
echo "the quay's load traced: states $states, $meshes strip meshes: ok"
