#!/usr/bin/env bash
# The sample courtroom ("--script Trial/court_00") on the sample game's data:
# the class trial's scene comes up with its mode package, the courtroom is
# set up, view 0's camera holds the wide shot and then plays the sweep (a
# lead-in, then three chained rows), and the story runs to its end at the
# title without an error (its line passed by a press: story_court_input.txt).
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 300 --gpu null --frames 3000 --script Trial/court_00 --trace-script \
  --input "$here/story_court_input.txt" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(cat "$work/err")"
for line in "info: story: run of \"Trial/court_00\" ended" "info: mode -1 (story) -> 1 (title)" \
  "info: SaibanCameraController 0: character 15, chain 0" \
  "info: SaibanCameraController 0: character 15, chain 1 2 3, with a lead-in"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(cat "$work/err")"
done
grep -q "error: " "$work/err" && fail "an error was reported: $(grep "error: " "$work/err")"
echo "courtroom: ok"
