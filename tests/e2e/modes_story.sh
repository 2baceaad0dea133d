#!/usr/bin/env bash
# The game's normal start on the sample game's data, driven by scripted pad
# input (decide every half second): the logo hands over to the title, the
# title's first entry starts a new game at the prologue, and the story
# returns to the title at its end. Each mode change is logged (--verbose);
# the first three changes must be exactly these.
q7="$1"
data_dir="$2"
. "$(dirname "$0")/script_common.sh"
use_sample_game

# Presses that come while the logo or the story wants none are ignored or
# skip ahead; the title takes the first one after its menu has opened.
for frame in $(seq 30 30 700); do echo "$frame decide"; done >"$work/input.txt"
run_sample_game 500 --gpu null --frames 700 \
  --input "$work/input.txt" >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
grep -o "info: mode [-0-9]* ([a-z ]*) -> [-0-9]* ([a-z ]*)" "$work/err" | head -3 >"$work/modes"
printf '%s\n' "info: mode 0 (logo) -> 1 (title)" "info: mode 1 (title) -> -1 (story)" \
  "info: mode -1 (story) -> 1 (title)" >"$work/expected"
diff -u "$work/expected" "$work/modes" >"$work/diff" || fail "mode changes: $(cat "$work/diff") $(cat "$work/err")"
grep -qF 'info: story: run of "chap0/prologue_top" starts' "$work/err" || fail "the story did not start at the prologue"
grep -qF 'info: story: run of "chap0/prologue_top" ended' "$work/err" || fail "the prologue did not end"
grep -q "error: story" "$work/err" && fail "the story reported an error: $(cat "$work/err")"
echo "logo, title, story and back: ok"
