#!/usr/bin/env bash
# Chapter 1's timed truth-bullet question ("--script chap1/trial_question")
# on the GPU, by scripted input (trial_question_shot_input.txt): the culprit
# named, then X shows the question over the truth bullets. 60 frames later
# the question's band ("Which truth bullet shows the light was false?"), the
# guide under the cylinder ("X: hide the question   Y: present") and the
# explanation window (the bullet's name, "Wet Ledger", and under it its
# explanation laid into the window's body: "The ink ran before the last
# entry dried.") are held to their kept goldens, and the conversation window
# has left them the screen. Q7_UPDATE_GOLDEN=1 writes the goldens anew (look at them first).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu vulkan --still-stages --frames 4000 --script chap1/trial_question \
  --input "$here/trial_question_shot_input.txt" --trace-script --screenshot "$work/question.png" \
  --screenshot-on "MOD modTimedQuestion" --screenshot-after 150 >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
grep -qF "screenshot on \"MOD modTimedQuestion\": taken" "$work/err" ||
  fail "the picture was not taken at the question: $(grep "trial\|story" "$work/err" | tail -20)"
"$png_compare" "$work/question.png" "$here/expected/trial_question_band.png" 12 240 30 1440 100 >"$work/check" 2>&1 ||
  fail "the question's band differs from the golden: $(cat "$work/check")"
"$png_compare" "$work/question.png" "$here/expected/trial_question_guide.png" 12 1230 950 540 80 >"$work/check" 2>&1 ||
  fail "the guide differs from the golden: $(cat "$work/check")"
"$png_compare" "$work/question.png" "$here/expected/trial_question_detail.png" 12 1000 160 820 420 >"$work/check" 2>&1 ||
  fail "the explanation window differs from the golden: $(cat "$work/check")"
grep -q "error: " "$work/err" && fail "an error was reported: $(grep "error: " "$work/err")"
echo "the timed question's band, guide and explanation on the GPU: ok"
