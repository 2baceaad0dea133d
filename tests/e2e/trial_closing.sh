#!/usr/bin/env bash
# Chapter 1's closing argument ("--script Trial/closing_00") played by
# scripted input (trial_closing_input.txt) on the sample game's data: the
# comic solved (three slots, a page turned), its replay with the story's
# scene, the result screen rating the comic's phase record, the save point,
# and at the title the chapter's saved best read back by "Trial results",
# then End game. The comic's flash packages all load, nothing reports an
# error, and the saved view shows what the live one rated.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 500 --gpu null --frames 12000 --script Trial/closing_00 \
  --input "$here/trial_closing_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(cat "$work/err")"
for line in "climax comic: slot 0 filled" "climax comic: slot 1 filled" "climax comic: slot 2 filled" \
  "info: save point: saved" "info: title: the saved trial result of Chapter1" "info: title: end game"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(cat "$work/err")"
done
# The story: the replay's scene at label 1, the line at 10000, the result screen, the save point.
for command in "LOC 8" "LOC 12" "MOD modResult phaseClosing 0 0" "MOD modSavePoint Chapter1Trial ParamNon ParamNon" "END"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(cat "$work/out")"
done
grep -q "ChkTimeOut\|ChkHeartZero\|LOC 1[01]$" "$work/out" && fail "the comic was not solved: $(cat "$work/out")"
# The comic's phase record: kind 7, ten points a second left of 300 (so a
# score under 3000), rank 0 by chapter 1's table for a solve this quick.
live="$(grep -o "trial result: live, .*" "$work/err")" || fail "no live result screen: $(cat "$work/err")"
[[ "$live" =~ ^"trial result: live, 1 phases, phase 1 kind 7 score "([0-9]+)" rank 0, total "([0-9]+)" rank 2, medals "([0-9]+)$ ]] ||
  fail "the live result: \"$live\""
score="${BASH_REMATCH[1]}"
[ "$score" -gt 2400 ] && [ "$score" -le 3000 ] || fail "the comic's score $score is not that of a quick solve"
[ "${BASH_REMATCH[2]}" = "$score" ] || fail "the total is not the one phase's score: \"$live\""
[ "${BASH_REMATCH[3]}" = "$((score / 100))" ] || fail "the medals are not the total / 100: \"$live\""
# The title's selection shows the saved best: the same values in the saved view.
saved="$(grep -o "trial result: saved, .*" "$work/err")" || fail "no saved result screen: $(cat "$work/err")"
[ "${saved#trial result: saved}" = "${live#trial result: live}" ] || fail "saved \"$saved\", rated \"$live\""
grep -q "error: \|warning: flash slot" "$work/err" && fail "an error was reported: $(grep "error: \|warning: flash slot" "$work/err")"
echo "closing argument solved, rated, saved and read back: ok"
