#!/usr/bin/env bash
# The game's normal start on the sample game's data, driven by scripted pad
# input: the logo hands over to the title, the title's first entry starts a
# new game at the prologue, and the story returns to the title at its end,
# whose End game quits. Each mode change is logged (--verbose); the first
# three changes must be exactly these. The presses are the whole-story run's
# (story_whole_input.txt), each waiting for the event it needs, so the run
# ends by the title's End game however long the loads take.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 500 --gpu null --frames 20000 \
  --input "$here/story_whole_input.txt" >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
grep -o "info: mode [-0-9]* ([a-z ]*) -> [-0-9]* ([a-z ]*)" "$work/err" | head -3 >"$work/modes"
printf '%s\n' "info: mode 0 (logo) -> 1 (title)" "info: mode 1 (title) -> -1 (story)" \
  "info: mode -1 (story) -> 1 (title)" >"$work/expected"
diff -u "$work/expected" "$work/modes" >"$work/diff" || fail "mode changes: $(cat "$work/diff") $(cat "$work/err")"
grep -qF 'info: story: run of "chap0/prologue_top" starts' "$work/err" || fail "the story did not start at the prologue"
grep -qF 'info: story: run of "chap0/prologue_top" ended' "$work/err" || fail "the prologue did not end"
grep -qF "info: title: end game" "$work/err" || fail "the run did not end at the title's End game: $(cat "$work/err")"
grep -q "error: story" "$work/err" && fail "the story reported an error: $(cat "$work/err")"
echo "logo, title, story and back: ok"
