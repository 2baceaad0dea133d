#!/usr/bin/env bash
# The date scene vodeza/vodeza_night from the debug title's script test
# ("--mode 15 --debug-menu-level 1"), answered to its end by presses
# (debug_date_night_input.txt): not in auto mode, each line waits for a
# press. Its two lines, the third of three answers and its reply, the end of
# the run, and the program ended from the title, not by the frame limit; no
# error, nothing missing.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu null --frames 20000 --mode 15 --debug-menu-level 1 --trace-script \
  --input "$here/debug_date_night_input.txt" >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -40 "$work/err")"
# (The debug title's own flash is not in the sample: its load failure is the path taken.)
grep -E "error: |warning: .*(does not exist|failed)|no row" "$work/err" | grep -vF "flash/title/dbg_title.ktc" \
  >"$work/errors" && fail "errors or missing data: $(cat "$work/errors")"
grep -E "cut off by the program's quit|frame limit" "$work/err" >"$work/cut" &&
  fail "the run did not end by itself: $(cat "$work/cut") $(tail -20 "$work/out")"
# The night's commands as run, from its first line to its end.
grep '^vodeza/vodeza_night ' "$work/out" | grep -oE ' (LOC [0-9]+|BTN|MOD modVodezaChoice.*|END)$' >"$work/night"
expected=(' LOC 1' ' BTN' ' LOC 2' ' MOD modVodezaChoice 3 0 0' ' LOC 8' ' BTN' ' END')
printf '%s\n' "${expected[@]}" >"$work/expected"
diff -u "$work/expected" "$work/night" >"$work/diff" || fail "the night's commands: $(cat "$work/diff")"
grep -o 'info: \(date answers: Choice.*\|story: .*\|mode -1 .*\)' "$work/err" >"$work/story"
expected=(
  'story: run of "test/Testmenu" starts'
  'date answers: Choice2'
  'story: vodeza/vodeza_night ran to the end of its code'
  'story: run of "test/Testmenu" ended'
  'mode -1 (story) -> 1 (title)'
)
printf 'info: %s\n' "${expected[@]}" >"$work/expected"
diff -u "$work/expected" "$work/story" >"$work/diff" || fail "the run's lines: $(cat "$work/diff")"
echo "debug title, script test, the date at night by presses: ok"
