#!/usr/bin/env bash
# Chapter 1's class trial ("--script chap1/trial_debate") on the sample game's
# data, played by scripted input (trial_top_choice_input.txt) through the
# timed question before the nonstop debate and the retry window after it:
# the question's second answer is confirmed ("Choice1"), which leads to the
# debate whose loss offers the retry window; nobody fires, the debate's time
# runs out, and the window's first choice ("Choice0", argue again) loads the
# debate anew and asks the question again, which then runs out of time
# ("ChkTimeOut") into the plain debate. No error is reported.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu null --frames 5000 --script chap1/trial_debate \
  --input "$here/trial_top_choice_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "trial hud: pick Choice1" "trial: nonstop -> ChkTimeOut" "trial hud: pick Choice0" \
  "trial hud: pick ChkTimeOut"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "trial" "$work/err" | tail -30)"
done
# The second answer's branch, the retry window after the lost debate, the
# debate's data again and the question asked a second time.
for command in "JMP lab_DebateRetry" "MOD modRetry 0 0 0" "JMP lab_Data"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
[ "$(grep -c "MOD modChoice 3 1 3" "$work/out")" -ge 2 ] || fail "the question was not asked again: $(tail -20 "$work/out")"
grep -q "error: trial\|error: TrialController\|error: story" "$work/err" && fail "an error was reported: $(grep "error: " "$work/err")"
echo "the question answered and the retry window taken: ok"
