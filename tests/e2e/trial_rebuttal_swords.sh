#!/usr/bin/env bash
# Chapter 1's class trial ("--script chap1/trial_top") on the GPU, past its
# nonstop debate into the rebuttal showdown (the input of trial_top.sh): 30
# frames after Talvi's third statement flies, the sword cylinder's sheath
# case stands at the screen's right (its ring of marks round the dark disc,
# the selection panel under its lower right), against the kept golden of
# that corner. Q7_UPDATE_GOLDEN=1 writes the golden anew (look at it first).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

event="trial runner: rebuttal statement 2 flies"
run_sample_game 600 --gpu vulkan --frames 3200 --script chap1/trial_top --input "$here/trial_top_input.txt" \
  --trace-script --screenshot "$work/rebuttal.png" --screenshot-on "$event" --screenshot-after 30 \
  >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -40 "$work/err")"
grep -qF "screenshot on \"$event\": taken" "$work/err" ||
  fail "the picture was not taken in the rebuttal: $(grep "trial" "$work/err" | tail -20)"
missing="$(sed -n '/trial: request 2 (rebuttal)/,$p' "$work/err" | grep "does not exist")"
[ -z "$missing" ] || fail "the rebuttal loads what the sample lacks: $missing"
"$png_compare" "$work/rebuttal.png" "$here/expected/trial_rebuttal_case.png" 12 1440 300 460 480 >"$work/check" 2>&1 ||
  fail "the sheath case differs from the golden: $(cat "$work/check")"
echo "the rebuttal's sheath case on the GPU: ok"
