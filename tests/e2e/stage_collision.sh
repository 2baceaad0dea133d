#!/usr/bin/env bash
# The stage collision drawn over the prologue's quay (--show-collision),
# headless on Vulkan: once the stage has loaded, the stage tree holds the
# quay's collision pieces (paving and slab, the walls, the crates, the lamp
# post) and the stage model's task draws the tree's cells and triangles as
# lines over the stage. The same moment of the prologue taken without and
# with the switch: the crates' corner, which holds still from run to run,
# differs (their outlines), and neither run reports an error. Unlit (--no-light-pass): the light is not what this tests.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

shot() {
  run_sample_game 300 --gpu vulkan --frames 3000 --script chap0/prologue_top --trace-script \
    --screenshot-on "chap0/prologue_top 006e BTN" --screenshot-after 30 --screenshot "$work/$1.png" --no-light-pass \
    --input "$here/prologue_first_line_input.txt" "${@:2}" >"$work/out_$1" 2>&1 || fail "exit $?: $(cat "$work/out_$1")"
  grep -E 'error:' "$work/out_$1" >"$work/errors" && fail "errors ($1): $(cat "$work/errors")"
  [ -s "$work/$1.png" ] || fail "no screenshot ($1)"
}
shot plain
shot outlined --show-collision
# The crates' corner of the picture, which holds still from run to run (the
# lamp's sign and the reeds move): cut from the plain picture, the outlined
# one must differ from it there.
region="0 380 430 320"
Q7_UPDATE_GOLDEN=1 "$png_compare" "$work/plain.png" "$work/plain_crates.png" 12 $region >"$work/cut" 2>&1 ||
  fail "the plain picture's crates could not be cut: $(cat "$work/cut")"
env -u Q7_UPDATE_GOLDEN "$png_compare" "$work/outlined.png" "$work/plain_crates.png" 12 $region >"$work/check" 2>&1 &&
  fail "the crates with --show-collision look as they do without"
echo "the quay's collision outlined: ok"
