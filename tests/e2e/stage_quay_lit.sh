#!/usr/bin/env bash
# The prologue's quay lit, headless on Vulkan: the stage package's lights
# (a cool ambient, the low sun from the camera's side, the lamp post's bulb)
# laid over the stage and
# its two speakers after the opaque pass, the sun's shadows from the
# speakers, the lamp post and the crates in its two cascades. The picture on
# Veska's first line (90 logic frames after her voice starts; the two lines
# before it passed by presses, stage_quay_lit_input.txt) against the
# same moment of a run with --no-light-pass: the floor, the speakers and their
# shadows differ. Two parts that do not move with the speakers' idle are the
# kept goldens (Q7_UPDATE_GOLDEN=1 writes them anew, to be looked at before
# they are kept): the crates, their tops in the sun and a wedge of the upper
# crate's shadow on the lower ones (expected/stage_quay_lit_crates.png), and
# the lamp post's foot on the pale paving, none of it white, with its shadow
# falling away from the camera onto the kerb (expected/stage_quay_lit_lamp.png).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game
# Paced: the lit quay is the heaviest picture on a software GPU, and in lock
# step every logic frame up to the event is drawn, where a paced window skips
# the frames it falls behind on; unpaced it outlasts its time limit on a busy machine.
e2e_pacing=""

input="$here/stage_quay_lit_input.txt"
shoot_stage lit chap0/prologue_top "VOI V_VESKA_000" 90 15 --input "$input"
shoot_stage unlit chap0/prologue_top "VOI V_VESKA_000" 90 15 --no-light-pass --input "$input"
region="660 560 800 200"
if env -u Q7_UPDATE_GOLDEN "$png_compare" "$work/lit.png" "$work/unlit.png" 12 $region >"$work/same" 2>&1; then
  fail "the lit quay looks like the unlit one"
fi
"$png_compare" "$work/lit.png" "$here/expected/stage_quay_lit_crates.png" 12 0 380 430 320 >"$work/check" 2>&1 ||
  fail "the lit crates differ from the golden: $(cat "$work/check")"
"$png_compare" "$work/lit.png" "$here/expected/stage_quay_lit_lamp.png" 12 1310 560 150 45 >"$work/check" 2>&1 ||
  fail "the lamp post's shadow differs from the golden: $(cat "$work/check")"
echo "the quay lit, its shadows cast: ok"
