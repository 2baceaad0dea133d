#!/usr/bin/env bash
# Chapter 1's class trial ("--script chap1/trial_debate") on the sample game's
# data, played by scripted input (trial_top_input.txt): the conversation's
# two lines, then the nonstop debate. Nobody fires: its five statements fly
# in turn, the loop ends unrefuted (40000) and its branch sends the debate
# round again, until its thirty seconds run out (ChkTimeOut) and the story
# goes on to its end. Each request and result is in the trace, the debate's
# statements reach the runner, and no error is reported. A second run fires
# (trial_top_refute_input.txt): the wrong bullet at statement 3's weak point
# misses (1), the right one refutes it (10002) and the story ends on the
# refutation's line.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 400 --gpu null --frames 6000 --script chap1/trial_debate \
  --input "$here/trial_top_input.txt" --trace-script "${until_story_ends[@]}" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "trial: request 1 (nonstop)" "trial runner: lane 0 statement 0 flies" \
  "trial runner: lane 0 statement 4 flies" "trial: nonstop -> 40000" "trial: nonstop -> ChkTimeOut"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "trial" "$work/err")"
done
# The story's branches: the loop's end (LOC 10), the time-out (LOC 11), then its end.
for command in "MOD modNonstop 0 0 0" "LOC 10" "LOC 11" "END"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 8$\|LOC 9$\|ChkHeartZero" "$work/out" && fail "a branch nobody asked for ran: $(tail -20 "$work/out")"
grep -q "error: trial\|error: TrialController" "$work/err" && fail "the trial reported an error: $(grep "error: " "$work/err")"
# Every screen the nonstop debate loads is in the sample.
missing="$(sed -n '/trial: request 1 (nonstop)/,/trial: request 2/p' "$work/err" | grep "does not exist")"
[ -z "$missing" ] || fail "the nonstop debate loads what the sample lacks: $missing"
echo "nonstop debate looped and timed out: ok"

# The shots hit the statement's text where it is drawn. The run ends as the
# story goes on to the rebuttal, which the first run has already played through.
run_sample_game 400 --gpu null --frames 4000 --script chap1/trial_debate \
  --input "$here/trial_top_refute_input.txt" --trace-script \
  --screenshot "$work/rebuttal.png" --screenshot-on "JMP lab_Rebuttal" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
grep -q "trial: nonstop -> 1$" "$work/err" || fail "the wrong bullet did not miss: $(grep "trial" "$work/err")"
for line in "trial: request 1 (nonstop)" "trial: nonstop -> 10002"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "trial" "$work/err")"
done
grep -qF "trial: nonstop -> ChkTimeOut" "$work/err" && fail "the debate timed out before the refutation"
# The miss's line (LOC 9), the refutation's (LOC 8, 13), then on to the rebuttal.
for command in "LOC 9" "LOC 8" "JMP lab_Refuted" "LOC 13" "JMP lab_Rebuttal"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "error: trial\|error: TrialController" "$work/err" && fail "the trial reported an error: $(grep "error: " "$work/err")"
echo "nonstop debate missed and refuted: ok"
