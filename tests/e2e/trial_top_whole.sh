#!/usr/bin/env bash
# Chapter 1's whole class trial ("--script chap1/trial_top") on the sample
# game's data, with the user's data folder in the scratch folder, played by
# scripted input that waits on the reported events
# (trial_top_whole_input.txt): the briefing's begin, the opening lines, the
# timed question, the nonstop debate missed then refuted, the rebuttal
# showdown and the scrum left to run out of time, spot selection (the
# window, then the desk), the picture dig skipped with BACK, the gallery's
# murmurs under two lines, the culprit named (Ordell) and the timed
# truth-bullet question left to run out of time, the vote, and yes in the
# save-and-end window.
# Each part's line comes in the trial's order; the murmurs begin, loop and
# end before the vote opens; the save is in the storefront's remote folder
# and q7tool save check accepts it; no error is reported.
q7="$1"
data_dir="$2"
q7tool="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game
remote="$XDG_DATA_HOME/briselvekto-q7/remote"

run_sample_game 1000 --gpu null --frames 16000 --minigame-skip --script chap1/trial_top \
  --input "$here/trial_top_whole_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
# The parts' lines, each found after the one before it.
expected=("debate prep: begin" "debate prep: ended" "trial: request 1 (nonstop)" "trial: nonstop -> 1"
  "trial: nonstop -> 10002" "trial: request 2 (rebuttal)" "trial: rebuttal -> ChkTimeOut"
  "trial: request 4 (scrum)" "trial: scrum -> ChkTimeOut" "trial: spot select -> 9" "trial: spot select -> 2"
  "picture dig: skipped" "trial: picture dig -> 0" "trial: murmurs begin" "trial: nico statement 0"
  "trial: nico statement 1" "trial: nico statement 2" "trial: murmurs end" "trial: request 8 (person select)"
  "trial: person select -> 7" "trial hud: pick ChkTimeOut" "vote: choosing" "vote: cell 1 voted" "trial: vote -> 0"
  "save and end: first question" "save and end: saved" "save and end: the story ends")
from=1
for line in "${expected[@]}"; do
  at=$(tail -n +"$from" "$work/err" | grep -nF -m1 "$line" | cut -d: -f1)
  [ -n "$at" ] || fail "no \"$line\" after line $from: $(grep "trial: \|debate prep\|vote: \|save and end" "$work/err" | tail -30)"
  from=$((from + at))
done
# The murmurs never outlive the loop's end: none after it.
end=$(grep -nF "trial: murmurs end" "$work/err" | head -1 | cut -d: -f1)
tail -n +"$end" "$work/err" | grep -q "trial: nico statement" &&
  fail "a murmur after the loop's end: $(tail -n +"$end" "$work/err" | grep "trial: nico statement" | head)"
for command in "MOD modDebatePrep modEnd 0 0" "MOD modNico 0 0 2" "MOD modNico modEnd 0 0" "MOD modSaveAndEnd 0 0 0"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 61$" "$work/out" && fail "the story went on after it was saved and ended: $(tail -20 "$work/out")"
[ -f "$remote/SAVE-DATA00.dat" ] || fail "no save in the first slot: $(ls -R "$XDG_DATA_HOME")"
"$q7tool" save check "$remote/SAVE-DATA00.dat" >"$work/check" 2>&1 || fail "save check: $(cat "$work/check")"
grep "error: " "$work/err" >"$work/errors" && fail "errors were reported: $(cat "$work/errors")"
missing="$(grep "does not exist\|cannot be loaded" "$work/err")"
[ -z "$missing" ] || fail "the trial loads what the sample lacks: $missing"
echo "the whole trial, briefing to save-and-end: ok"
