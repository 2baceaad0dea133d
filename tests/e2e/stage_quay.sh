#!/usr/bin/env bash
# The prologue's quay in 3D, headless on Vulkan: the stage package's models
# (floor with its slab, walls and the seabed, crates, the awning, lamp post, reeds) make the stage model ("stage model: 15 meshes",
# the reeds' seven blades swaying: "stage model: 7 swaying nodes"),
# drawn in the opaque pass through game camera 0, which stands at the start
# point of the stage's setting table (place.dat: eye height, looking a little
# down the quay). The crates on the floor at the left (the lamp's turning sign
# left out) are the kept golden: without the stage model, or seen from the
# default camera, it is the empty background. The stage is drawn unlit
# (--no-light-pass): its light is stage_quay_lit.sh's.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

# Taken 30 logic frames after the story stops at the prologue's second line
# (stage and speakers in, the fade-in over; the first line passed by
# presses, prologue_first_line_input.txt), however fast the build draws;
# the frame count is only a limit against a hang.
run_sample_game 300 --gpu vulkan --frames 3000 --script chap0/prologue_top --trace-script \
  --screenshot-on "chap0/prologue_top 006e BTN" --screenshot-after 30 --screenshot "$work/quay.png" --no-light-pass \
  --input "$here/prologue_first_line_input.txt" >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
grep -qF "info: stage model: 15 meshes" "$work/out" || fail "no stage model: $(grep -i stage "$work/out")"
grep -qF "info: stage model: 7 swaying nodes" "$work/out" || fail "no swaying reeds: $(grep -i stage "$work/out")"
grep -E 'error:' "$work/out" >"$work/errors" && fail "errors: $(cat "$work/errors")"
"$png_compare" "$work/quay.png" "$here/expected/stage_quay_crates.png" 12 0 380 430 320 >"$work/check" 2>&1 ||
  fail "the quay's crates and floor differ from the golden: $(cat "$work/check")"
echo "the quay drawn in 3D: ok"
