#!/usr/bin/env bash
# The date mode after dark, on the sample game's data, headless on the GPU:
# "--script vodeza/vodeza_night" (the night flag set) runs its line and its
# question and holds at its three-way answer with the question in the date's
# window, over the pier's picture after dark, no input given.
# The window's panel shows its night picture (moonlit blue, not the day's
# cream), the lit answer row is the first answer's (row 1 of the four; the
# unused row 0 stays clear) with all three rows above the window, and nothing
# in the run is missing or failed.
q7="$1"
data_dir="$2"
png_check="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 500 --gpu vulkan --frames 2400 --script vodeza/vodeza_night \
  --screenshot "$work/night.png" >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -40 "$work/err")"
grep -q "error: " "$work/err" && fail "an error: $(grep "error: " "$work/err")"
grep -i "warning: .*\.ktc\|warning: .*\.png" "$work/err" >"$work/missing" && fail "missing: $(cat "$work/missing")"
# The HUD reads the held tickets every frame: the sample has their row.
grep -F "no row" "$work/err" | sort | uniq -c >"$work/norow" && [ -s "$work/norow" ] && fail "rows missing: $(cat "$work/norow")"
# Nor a package any screen asked for.
grep -E "warning: .*(does not exist|package failed)" "$work/err" >"$work/missing" &&
  fail "packages missing: $(cat "$work/missing")"
grep -qF "date answers: choosing" "$work/err" || fail "the answers never came: $(tail -40 "$work/err")"
# The panel's lower left, under the line's text and clear of the answers.
"$png_check" "$work/night.png" 1920 1080 174 185 224 255 300 990 30 >"$work/check" 2>&1 ||
  fail "the window's panel is not its night picture: $(cat "$work/check")"
# The answers' rows (x 1300, clear of their texts) over the night sky: row 1
# lit, rows 2 and 3 unlit (pale) panels, row 0 (no answer) not drawn (the
# sky shows there).
check_row() {
  "$png_check" "$work/night.png" 1920 1080 "$4" "$5" "$6" 255 "$2" "$3" 24 >"$work/check" 2>&1 ||
    fail "$1: $(cat "$work/check")"
}
check_row "the first answer's row is not lit" 1300 524 153 83 114
check_row "the second answer's row is not an unlit panel" 1300 612 151 150 152
check_row "the third answer's row is not an unlit panel above the window" 1300 700 150 148 150
check_row "the unused fourth row is drawn" 1300 436 25 34 71
echo "the date window at night: ok"
