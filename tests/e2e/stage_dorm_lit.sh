#!/usr/bin/env bash
# The dormitory lit, headless on Vulkan: "--script chap0/c00_000_001" loads
# map 1's stage package model/bg/DORM.KTC (the room, two beds, the study
# table, the two bedside lamps, the notice board and the laundry room door on
# the far wall, Veska by the window) with its lights, a dim
# fill and the two lamps' point lights, laid over the stage after the opaque
# pass. The picture a second after free exploration starts against the same
# moment of a run with --no-light-pass: the lamps' corners differ (the line
# before it passed by presses, stage_dorm_lit_input.txt). The kept
# goldens (Q7_UPDATE_GOLDEN=1 writes them anew, to be looked at before they
# are kept) are the two lamps with their pools of light: the left lamp on its
# cabinet, the wall behind it and the floor before it bright and warm, fading
# into the dim room towards the bed (expected/stage_dorm_lit_left.png), and
# the same of the right lamp, the laundry room door's edge behind its left
# (expected/stage_dorm_lit_right.png). Veska, whose
# idle moves from run to run, and the HUD stay outside both.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

# Paced, as stage_quay_lit.sh's: in lock step every logic frame up to the
# event is drawn lit on the software GPU, where a paced window skips the
# frames it falls behind on; the line before is passed by presses keyed on the
# story's commands and the picture's frame is held until the screen shows it.
e2e_pacing=""

input="$here/stage_dorm_lit_input.txt"
shoot_stage lit chap0/c00_000_001 "MOD modTansaku" 60 20 --input "$input"
shoot_stage unlit chap0/c00_000_001 "MOD modTansaku" 60 20 --no-light-pass --input "$input"
left="160 230 440 470"
right="1240 230 440 470"
for region in "$left" "$right"; do
  # shellcheck disable=SC2086
  if env -u Q7_UPDATE_GOLDEN "$png_compare" "$work/lit.png" "$work/unlit.png" 12 $region >"$work/same" 2>&1; then
    fail "the lit dormitory looks like the unlit one at $region"
  fi
done
# shellcheck disable=SC2086
"$png_compare" "$work/lit.png" "$here/expected/stage_dorm_lit_left.png" 12 $left >"$work/check" 2>&1 ||
  fail "the left lamp's pool differs from the golden: $(cat "$work/check")"
# shellcheck disable=SC2086
"$png_compare" "$work/lit.png" "$here/expected/stage_dorm_lit_right.png" 12 $right >"$work/check" 2>&1 ||
  fail "the right lamp's pool differs from the golden: $(cat "$work/check")"
echo "the dormitory lit by its two lamps: ok"
