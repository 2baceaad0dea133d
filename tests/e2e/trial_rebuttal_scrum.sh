#!/usr/bin/env bash
# Chapter 1's class trial ("--script chap1/trial_top") on the sample game's
# data, played past its nonstop debate (the input of trial_top.sh) into the
# rebuttal showdown and the scrum debate that follow it. Nobody cuts or
# thrusts: Talvi's round ends with the gauge short of its win (40000) and
# plays again until the showdown's time runs out (ChkTimeOut); nobody pairs
# the scrum's answers, so each exchange ends unmatched (50000) until its
# time runs out too, and the story goes on to its end. Each request and
# result is in the trace, the statements reach both runners, and no error
# is reported.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu null --frames 9000 --script chap1/trial_top \
  --input "$here/trial_top_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "trial: request 2 (rebuttal)" "trial runner: rebuttal statement 0 flies" \
  "trial runner: rebuttal statement 2 flies" "trial: rebuttal -> 40000" "trial: rebuttal -> ChkTimeOut" \
  "trial: request 4 (scrum)" "trial runner: scrum side 1 statement 0 flies" \
  "trial runner: scrum side 1 statement 2 flies" "trial: scrum -> 50000" "trial: scrum -> ChkTimeOut"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "trial" "$work/err" | tail -30)"
done
# The story's branches: the round again (LOC 20), the showdown's time-out
# (LOC 22), the unmatched exchange (LOC 31), the scrum's time-out (LOC 34), then its end.
for command in "MOD modHanron 0 0 0" "LOC 20" "LOC 22" "MOD modScrum 0 0 0" "LOC 31" "LOC 34" "END"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 18$\|LOC 30$\|LOC 23$" "$work/out" && fail "a branch nobody played for ran: $(tail -20 "$work/out")"
grep -qi "error: .*\(trial\|rebuttal\|scrum\|debate\)" "$work/err" &&
  fail "the trial reported an error: $(grep "error: " "$work/err")"
# Every screen the rebuttal showdown loads is in the sample.
missing="$(sed -n '/trial: request 2 (rebuttal)/,/trial: request 4/p' "$work/err" | grep "does not exist")"
[ -z "$missing" ] || fail "the rebuttal showdown loads what the sample lacks: $missing"
echo "rebuttal showdown and scrum debate timed out: ok"
