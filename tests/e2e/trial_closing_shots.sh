#!/usr/bin/env bash
# Chapter 1's closing argument on the GPU ("--script Trial/closing_00"), by
# scripted input: once the comic is solved its last line ("That is how it
# happened on the quay.", narration: no name plate, no icon) waits in the trial's
# conversation window, held to the kept golden trial_closing_line.png
# (the whole frame); then the result screen, half a second after the story
# opens it, is drawn at once (no black frames left by the closing window),
# held to the kept golden trial_result_first.png (the whole frame).
# Q7_UPDATE_GOLDEN=1 writes the goldens anew (look at them first).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 500 --gpu vulkan --frames 6000 --script Trial/closing_00 \
  --input "$here/trial_closing_line_input.txt" --screenshot "$work/line.png" \
  --screenshot-on "LOC 12" --screenshot-after 40 >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -20 "$work/err")"
"$png_compare" "$work/line.png" "$here/expected/trial_closing_line.png" 12 0 0 1920 1080 >"$work/check" 2>&1 ||
  fail "the closing's last line differs from the golden: $(cat "$work/check")"

run_sample_game 500 --gpu vulkan --frames 6000 --script Trial/closing_00 \
  --input "$here/trial_closing_input.txt" --screenshot "$work/result.png" \
  --screenshot-on "MOD modResult" --screenshot-after 30 >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -20 "$work/err")"
"$png_compare" "$work/result.png" "$here/expected/trial_result_first.png" 12 0 0 1920 1080 >"$work/check" 2>&1 ||
  fail "the result screen's first frames differ from the golden: $(cat "$work/check")"
grep -q "error: " "$work/err" && fail "an error was reported: $(grep "error: " "$work/err")"
echo "the closing's last line and the result screen at once on the GPU: ok"
