#!/usr/bin/env bash
# The whole story as a player plays it, on the sample game's data: the logo,
# the title's New game, the prologue from its first line to its end with
# every button wait and both choices answered by scripted input
# (story_whole_input.txt, keyed on the story's own commands, so the run never
# depends on how long a load takes), back to the title and End game. No auto
# mode: without the presses the story would stand still at its first line.
# The same run with the keyboard's keys instead of the pad's buttons must give
# the same trace.
# "--trace-script" must print exactly the kept trace (expected/
# story_whole_trace.txt; Q7_UPDATE_TRACES=1 writes it anew, to be looked at
# before it is committed).
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

input="$here/story_whole_input.txt"
run_sample_game 500 --gpu null --frames 6000 \
  --input "$input" --trace-script >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
grep -o "info: mode [-0-9]* ([a-z ]*) -> [-0-9]* ([a-z ]*)" "$work/err" >"$work/modes"
printf '%s\n' "info: mode 0 (logo) -> 1 (title)" "info: mode 1 (title) -> -1 (story)" \
  "info: mode -1 (story) -> 1 (title)" >"$work/expected"
diff -u "$work/expected" "$work/modes" >"$work/diff" || fail "mode changes: $(cat "$work/diff") $(cat "$work/err")"
grep -qF 'info: story: run of "chap0/prologue_top" ended' "$work/err" || fail "the prologue did not end: $(cat "$work/err")"
grep -qF "info: title: end game" "$work/err" || fail "the run did not end at the title's End game: $(cat "$work/err")"
grep -q "error: story" "$work/err" && fail "the story reported an error: $(cat "$work/err")"
kept="$here/expected/story_whole_trace.txt"
if [ "${Q7_UPDATE_TRACES:-0}" != "0" ]; then
  cp "$work/out" "$kept" || fail "cannot write $kept"
fi
diff -u "$kept" "$work/out" >"$work/diff" || fail "the trace differs from the kept one: $(cat "$work/diff")"
echo "whole story by scripted input: ok"

# Again with the keyboard: the same presses as the keys config.txt binds by
# default (Z decides, the arrows move), reaching the game at the window
# frames; the story runs the same commands.
sed -e 's/decide:/key_z:/g; s/down:/down_arrow:/g; s/up:/up_arrow:/g' "$input" >"$work/keys_input.txt"
rm -f config.txt
run_sample_game 500 --gpu null --frames 6000 \
  --input "$work/keys_input.txt" --trace-script >"$work/out_keys" 2>"$work/err_keys" || fail "keys: exit $?: $(cat "$work/err_keys")"
grep -qF "info: title: end game" "$work/err_keys" || fail "keys: the run did not end at the title's End game: $(cat "$work/err_keys")"
diff -u "$kept" "$work/out_keys" >"$work/diff" || fail "keys: the trace differs from the pad's: $(cat "$work/diff")"
echo "whole story by scripted keys: ok"
