#!/usr/bin/env bash
# Chapter 1's class trial on the sample game's data, at its rebuttal
# showdown and at a scrum debate, each straight from its own story
# (chap1/trial_rebuttal, chap1/trial_scrum).
# The showdown: nobody cuts or thrusts, so Talvi's round ends with the gauge
# short of its win (40000) and plays again until the showdown's time runs
# out (ChkTimeOut).
# The scrum (the input of trial_rebuttal_scrum_input.txt): the wheel turned
# back to claim 0's answer and confirmed (right), claim 1's wheel turned on
# to another claim's answer (wrong), claim 2's answer taken as it stands
# (right); the exchange ends with pair 1 unmatched (50002); nobody answers
# the next exchange, in which the time runs out.
# Each request and result is in the trace, every screen and picture either
# loads is in the sample, and no error is reported. On the GPU the scrum's
# screen after the first turn of the wheel against its golden: the topic
# band, the two sides' plates with their portraits and words, the cursor on
# the answer in focus. Q7_UPDATE_GOLDEN=1 writes the golden anew (look at it first).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu null --frames 4000 --script chap1/trial_rebuttal --trace-script \
  >"$work/out" 2>"$work/err" || fail "rebuttal: exit $?: $(tail -40 "$work/err")"
for line in "trial: request 2 (rebuttal)" "trial runner: rebuttal statement 0 flies" \
  "trial runner: rebuttal statement 2 flies" "trial: rebuttal -> 40000" "trial: rebuttal -> ChkTimeOut"; do
  grep -qF "$line" "$work/err" || fail "rebuttal: no \"$line\": $(grep "trial" "$work/err" | tail -30)"
done
# The story's branches: the round again (LOC 7), the time-out (LOC 9), then its end.
for command in "MOD modHanron 0 0 0" "LOC 7" "LOC 9" "END"; do
  grep -qF "$command" "$work/out" || fail "rebuttal: the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 5$\|LOC 10$" "$work/out" && fail "rebuttal: a branch nobody played for ran: $(tail -20 "$work/out")"
grep -qi "error: " "$work/err" && fail "rebuttal: an error was reported: $(grep "error: " "$work/err")"
missing="$(grep "does not exist" "$work/err")"
[ -z "$missing" ] || fail "the rebuttal showdown loads what the sample lacks: $missing"

run_sample_game 600 --gpu null --frames 6000 --script chap1/trial_scrum --input "$here/trial_rebuttal_scrum_input.txt" \
  --trace-script >"$work/out" 2>"$work/err" || fail "scrum: exit $?: $(tail -40 "$work/err")"
for line in "trial: request 4 (scrum)" "scrum HUD: the wheel opens for row 0" \
  "scrum HUD: the wheel turned, statement 1 in focus" "scrum HUD: row 0 answered with statement 1, right" \
  "scrum HUD: the wheel turned, statement 5 in focus" "scrum HUD: row 1 answered with statement 5, wrong" \
  "scrum HUD: row 2 answered with statement 5, right" "trial: scrum -> 50002" "trial: scrum -> ChkTimeOut"; do
  grep -qF "$line" "$work/err" || fail "scrum: no \"$line\": $(grep "trial\|scrum" "$work/err" | tail -30)"
done
for command in "MOD modScrum 0 0 0" "LOC 12" "LOC 14" "END"; do
  grep -qF "$command" "$work/out" || fail "scrum: the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 10$\|LOC 11$\|LOC 13$\|LOC 15$" "$work/out" && fail "scrum: a branch nobody played for ran: $(tail -20 "$work/out")"
grep -qi "error: " "$work/err" && fail "scrum: an error was reported: $(grep "error: " "$work/err")"
missing="$(grep "does not exist" "$work/err")"
[ -z "$missing" ] || fail "the scrum debate loads what the sample lacks: $missing"

event="scrum HUD: the wheel turned"
run_sample_game 600 --gpu vulkan --still-stages --frames 3000 --script chap1/trial_scrum --input "$here/trial_rebuttal_scrum_input.txt" \
  --screenshot "$work/scrum.png" --screenshot-on "$event" --screenshot-after 20 >"$work/out" 2>"$work/err" ||
  fail "scrum on the GPU: exit $?: $(tail -40 "$work/err")"
grep -qF "screenshot on \"$event\": taken" "$work/err" ||
  fail "the picture was not taken in the scrum: $(grep "trial\|scrum" "$work/err" | tail -20)"
# The debate's clock at the top (y 0-110) shows the time the picture was
# taken at, which a loaded machine moves: the screen under it is compared,
# the topic band below the clock and the hearts panel (y 110-380), then the
# sides' plates.
"$png_compare" "$work/scrum.png" "$here/expected/trial_scrum_band.png" 12 0 110 1920 270 >"$work/check" 2>&1 ||
  fail "the scrum's topic band differs from the golden: $(cat "$work/check")"
"$png_compare" "$work/scrum.png" "$here/expected/trial_scrum_hud.png" 12 0 380 1920 700 >"$work/check" 2>&1 ||
  fail "the scrum's screen differs from the golden: $(cat "$work/check")"
echo "rebuttal showdown timed out, scrum answered and timed out, its screen as kept: ok"
