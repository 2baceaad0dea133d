#!/usr/bin/env bash
# Chapter 1's trial names the culprit and asks a timed truth-bullet question
# ("--script chap1/trial_question") on the sample game's data, played by
# scripted input with no decide in it (trial_question_input.txt): the story's
# auto mode carries each line of the trial's conversation window on by
# itself. The person selection is answered wrong (Talvi: branch "0", asked
# again) and then right (Ordell: branch "7"); the timed question is answered
# (the rope: asked again) and then runs out of time ("ChkTimeOut"), and the
# story runs to its end. No error is reported.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 300 --gpu null --frames 5000 --script chap1/trial_question \
  --input "$here/trial_question_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "trial: person select -> 0" "trial: person select -> 7" "trial hud: pick ktdRope" \
  "trial hud: pick ChkTimeOut" "story: run of \"chap1/trial_question\" ended"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "trial\|story:" "$work/err" | tail -30)"
done
# The wrong person's line and the question asked again, the right person's,
# the rope's, the time-out's and the last line, each passed by auto mode.
for command in "LOC 5" "LOC 3" "LOC 9" "LOC 10" "LOC 11" "END"; do
  grep -qE " $command\$" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
[ "$(grep -c " MOD modPerson Veska Ordell 20" "$work/out")" -eq 2 ] || fail "the selection was not asked twice"
[ "$(grep -c " MOD modTimedQuestion 10 -1 0" "$work/out")" -eq 2 ] || fail "the question was not asked twice"
grep -q "input: frame [0-9]*: decide" "$work/err" && fail "a decide was pressed"
grep -q "error: trial\|error: TrialController\|error: story" "$work/err" && fail "an error was reported: $(grep "error: " "$work/err")"
echo "the culprit named wrong and right, the question answered and timed out, auto mode through the lines: ok"
