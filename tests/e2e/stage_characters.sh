#!/usr/bin/env bash
# The prologue's speakers on the quay, headless on Vulkan: the stage's setting
# table places characters 15 (Veska) and 0 (Talvi), whose packages the stage
# loads ("stage model: character N with 48 joints"); they stand in their idle
# loop, skinned, skirts and hair on their cloth, drawn with the quay through
# the stage's mesh drawer. Their legs and shoes on the quay (still in the idle,
# while chest, head and cloth move with the frame they loaded on) are the kept
# golden, and that part differs from the same place of the stage alone (kept
# beside it, taken with the same camera before the characters came). Drawn
# unlit (--no-light-pass), as the stage alone was: the lit quay is
# stage_quay_lit.sh's.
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
for id in 15 0; do
  grep -qF "info: stage model: character $id with 48 joints" "$work/out" ||
    fail "character $id not on the stage: $(grep -i "stage\|chara" "$work/out")"
done
grep -qF "info: stage model: feet on the stage collision" "$work/out" || fail "the feet never stood on the stage's tree"
grep -E 'error:' "$work/out" >"$work/errors" && fail "errors: $(cat "$work/errors")"
# Veska stands on the edge of the slab by the crates: her left shoe up on the
# slab by the foot IK (its floor the stage collision's tree), her right on
# the paving. The stage alone was taken
# from sample data whose setting table places no characters.
region="800 585 320 75"
"$png_compare" "$work/quay.png" "$here/expected/stage_characters.png" 12 $region >"$work/check" 2>&1 ||
  fail "the speakers on the quay differ from the golden: $(cat "$work/check")"
if env -u Q7_UPDATE_GOLDEN "$png_compare" "$work/quay.png" "$here/expected/stage_characters_empty_quay.png" 12 $region \
  >"$work/empty" 2>&1; then
  fail "the quay with its speakers looks like the stage alone"
fi
echo "both speakers on the quay: ok"
