#!/usr/bin/env bash
# Chapter 1's panic debate ("--script chap1/trial_panic") refuted by scripted
# input (trial_panic_refute_input.txt): the tide table fired into the bottom
# right view at lane 2's second statement, the weak point, refutes the
# debate ((lane 2 + 10) x 1000 + 2 = 12002): the statements are picked in
# the view under the cursor, where the split views put the lanes. The
# refutation's line (LOC 8) shows and the story ends; no miss, no round
# again, no time-out, no error.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 400 --gpu null --frames 9000 --script chap1/trial_panic \
  --input "$here/trial_panic_refute_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "trial: request 5 (panic)" "trial runner: lane 2 statement 1 flies" "trial: panic -> 12002"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "trial" "$work/err")"
done
for line in "trial: panic -> 2001" "trial: panic -> 40000" "trial: panic -> ChkTimeOut"; do
  grep -qF "$line" "$work/err" && fail "\"$line\" before the refutation: $(grep "trial" "$work/err")"
done
for command in "MOD modPanic 0 0 0" "LOC 8" "END"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 9$\|LOC 10$\|LOC 11$\|LOC 12$" "$work/out" && fail "a branch nobody asked for ran: $(tail -20 "$work/out")"
grep -q "error: " "$work/err" && fail "the game reported an error: $(grep "error: " "$work/err")"
echo "panic debate refuted in lane 2's view: ok"
