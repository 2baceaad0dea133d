#!/usr/bin/env bash
# Chapter 1's class trial ("--script chap1/trial_debate") on the sample game's
# data, played by scripted input (trial_top_giveup_input.txt) to the retry
# window after the lost debate, where the player gives up: the cursor goes
# down to the third choice, is chosen, and the confirmation is answered yes.
# The window reports every move and the confirmation; the script takes
# "Choice2" (no retry counted) and ends the trial. No error is reported.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu null --frames 5000 --script chap1/trial_debate \
  --input "$here/trial_top_giveup_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
# The window's lines in their order, each once before the pick.
expected="retry window: choosing, cursor 0
retry window: cursor 1
retry window: cursor 2
retry window: chose 2
retry window: asks to confirm giving up
retry window: giving up confirmed"
got="$(grep -o "retry window: .*" "$work/err")"
[ "$got" = "$expected" ] || fail "the retry window reported: $got"
for line in "menu window: yes" "trial hud: pick Choice2"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "trial\|window" "$work/err" | tail -30)"
done
grep -qF "trial hud: pick Choice0" "$work/err" && fail "the window took the first choice"
# The give-up branch ends the trial.
grep -A3 "MOD modRetry 0 0 0" "$work/out" >/dev/null || fail "no retry window: $(tail -20 "$work/out")"
sed -n '/MOD modRetry 0 0 0/,$p' "$work/out" | grep -qF "JMP lab_Close" ||
  fail "the story did not end the trial: $(tail -20 "$work/out")"
grep -q "error: trial\|error: TrialController\|error: story" "$work/err" && fail "an error was reported: $(grep "error: " "$work/err")"
echo "the retry window given up: ok"
