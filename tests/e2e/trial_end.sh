#!/usr/bin/env bash
# The close of chapter 1's trial ("--script chap1/trial_end") on the sample
# game's data, with the user's data folder in the scratch folder, played by
# scripted input that waits on the reported events:
# 1. (trial_end_input.txt) the vote, then the save-and-end window: no, no
#    again brings the first question back; yes opens the save screen, whose
#    cancel is a failed save: the first question again; yes and the first
#    slot: saved, the story ends behind the fade without its next line. The
#    slot file is in the storefront's remote folder and q7tool save check
#    accepts it.
# 2. (trial_end_continue_input.txt) no, then yes to going on: the window
#    closes, nothing is saved and the story's next line follows.
# 3. On the GPU, the window's first question is the kept golden (the window
#    and the surprise mark beside its top right corner).
q7="$1"
data_dir="$2"
q7tool="$3"
png_compare="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game
remote="$XDG_DATA_HOME/briselvekto-q7/remote"

run_sample_game 500 --gpu null --frames 5000 --script chap1/trial_end \
  --input "$here/trial_end_input.txt" --trace-script "${until_story_ends[@]}" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
grep "save and end:" "$work/err" | sed 's/.*save and end: //' >"$work/steps"
expected="first question
cursor on no
second question
first question
cursor on yes
the save failed
saved
the story ends"
[ "$(cat "$work/steps")" = "$expected" ] || fail "the window's steps: $(cat "$work/steps")"
grep -qF "vote: cell 1 voted" "$work/err" || fail "no vote: $(grep "vote:" "$work/err")"
grep -qF "MOD modSaveAndEnd 0 0 0" "$work/out" || fail "the story did not open the window: $(tail -20 "$work/out")"
grep -q "LOC 3$" "$work/out" && fail "the story went on after it was saved and ended: $(tail -20 "$work/out")"
[ -f "$remote/SAVE-DATA00.dat" ] || fail "no save in the first slot: $(ls -R "$XDG_DATA_HOME")"
"$q7tool" save check "$remote/SAVE-DATA00.dat" >"$work/check" 2>&1 || fail "save check: $(cat "$work/check")"
grep "error: \|warning: " "$work/err" >"$work/errors" && fail "errors were reported: $(cat "$work/errors")"
echo "no, no, a failed save, then saved and ended: ok"

rm -rf "$remote"
run_sample_game 500 --gpu null --frames 5000 --script chap1/trial_end \
  --input "$here/trial_end_continue_input.txt" --trace-script "${until_story_ends[@]}" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
grep -qF "save and end: closed" "$work/err" || fail "the window did not close: $(grep "save and end" "$work/err")"
grep -q "save and end: saved" "$work/err" && fail "saved on no: $(grep "save and end" "$work/err")"
grep -q "LOC 3$" "$work/out" || fail "the story did not go on: $(tail -20 "$work/out")"
[ ! -e "$remote/SAVE-DATA00.dat" ] || fail "a save was written: $(ls -R "$XDG_DATA_HOME")"
echo "no, then yes: closed unsaved, the story went on: ok"

run_sample_game 400 --gpu vulkan --still-stages --frames 3000 --script chap1/trial_end \
  --input "$here/trial_end_shot_input.txt" --screenshot "$work/window.png" \
  --screenshot-on "save and end: first question" >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -20 "$work/err")"
"$png_compare" "$work/window.png" "$here/expected/trial_save_and_end.png" 12 520 200 960 540 >"$work/check" 2>&1 ||
  fail "the save-and-end window's picture differs from the golden: $(cat "$work/check")"
echo "the save-and-end window's picture compared: ok"
