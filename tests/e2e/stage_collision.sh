#!/usr/bin/env bash
# The stage collision drawn over the prologue's quay (--show-collision),
# headless on Vulkan: once the stage has loaded, the stage tree holds the
# quay's collision pieces (paving and slab, the walls, the crates, the lamp
# post) and the stage model's task draws the tree's cells and triangles as
# lines over the stage. The same moment of the prologue taken without and
# with the switch: the two pictures differ (the outlines), and the run with
# it reports no error. Unlit (--no-light-pass): the light is not what this tests.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

shot() {
  run_sample_game 300 --gpu vulkan --frames 3000 --script chap0/prologue_top --trace-script \
    --screenshot-on "chap0/prologue_top 006a BTN" --screenshot-after 30 --screenshot "$work/$1.png" --no-light-pass \
    --input "$here/prologue_first_line_input.txt" "${@:2}" >"$work/out_$1" 2>&1 || fail "exit $?: $(cat "$work/out_$1")"
  grep -E 'error:' "$work/out_$1" >"$work/errors" && fail "errors ($1): $(cat "$work/errors")"
  [ -s "$work/$1.png" ] || fail "no screenshot ($1)"
}
shot plain
shot outlined --show-collision
"$png_compare" "$work/plain.png" "$work/outlined.png" 0 >"$work/check" 2>&1 &&
  fail "the quay with --show-collision looks as it does without"
echo "the quay's collision outlined: ok"
