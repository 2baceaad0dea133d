#!/usr/bin/env bash
# The title and the extras on the sample game's data ("--mode 1"), driven by
# scripted pad input: the title's extras entry, then every entry of the
# extras menu in turn (the five galleries, the prize machine and the casino)
# in and out again, each coming back to the extras on its own entry (the next
# entry is one press down from there), back to the title, and its end-game
# entry, which quits with status 0. Each mode change is logged (--verbose)
# and must be exactly the menus' exits. The extras' background loads (no
# package is missing). The sample game has no casino yet: its casino script
# says so in the message window, a narrator's line that waits for the
# player's press, and only that press takes the extras back.
q7="$1"
data_dir="$2"
. "$(dirname "$0")/script_common.sh"
use_sample_game

# Every press waits for what the game reports (the title's and the extras
# menu's cursor and opening, the mode changes), never for a frame number, so
# the run plays the same however long the start-up and the loads take. The
# extras open once the start-up has ended; a screen's cancel is made again
# every 60 frames (past the fades) until the extras are back. The casino
# comes last: its line is dismissed 120 frames after its button wait begins
# (the press made again each minute of frames until the extras come back).
cat >"$work/input.txt" <<'INPUT'
after "(logo) -> 1 (title)" 10/20 down:3
after "title: cursor on Extras" 5/20 decide:3
after "extras: menu open on Event gallery" 5/20 decide:3
after "-> 8 (event gallery)" 20/60 cancel:3
after "extras: menu open on Event gallery" 5/20 down:3
after "extras: cursor on Movie gallery" 5/20 decide:3
after "-> 9 (movie gallery)" 20/60 cancel:3
after "extras: menu open on Movie gallery" 5/20 down:3
after "extras: cursor on Artwork gallery" 5/20 decide:3
after "-> 10 (artwork gallery)" 20/60 cancel:3
after "extras: menu open on Artwork gallery" 5/20 down:3
after "extras: cursor on Sound gallery" 5/20 decide:3
after "-> 7 (sound gallery)" 20/60 cancel:3
after "extras: menu open on Sound gallery" 5/20 down:3
after "extras: cursor on Prize machine" 5/20 decide:3
after "-> 13 (prize machine)" 60/60 cancel:3
after "extras: menu open on Prize machine" 5/20 down:3
after "extras: cursor on Casino" 5/20 down:3
after "extras: cursor on Intimacy events" 5/20 decide:3
after "-> 11 (intimacy events)" 20/60 cancel:3
after "extras: menu open on Intimacy events" 5/20 up:3
after "extras: cursor on Casino" 5/20 decide:3
after "gallery/casino_00 001c BTN" 120/60 decide:3
after "extras: menu open on Casino" 5/20 cancel:3
after "(extras) -> 1 (title)" 10/20 down:3
after "title: cursor on End game" 5/20 decide:3
INPUT
status=0
run_sample_game 500 --gpu null --frames 20000 --mode 1 --trace-script \
  --input "$work/input.txt" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
grep -o "info: mode [-0-9]* ([a-z ]*) -> [-0-9]* ([a-z ]*)" "$work/err" | sed 's/([a-z ]*)//g; s/info: mode //' \
  >"$work/modes"
printf '%s\n' "0  -> 1 " "1  -> 2 " "2  -> 8 " "8  -> 2 " "2  -> 9 " "9  -> 2 " "2  -> 10 " "10  -> 2 " \
  "2  -> 7 " "7  -> 2 " "2  -> 13 " "13  -> 2 " "2  -> 11 " "11  -> 2 " "2  -> 12 " "12  -> 2 " "2  -> 1 " \
  >"$work/expected"
diff -u "$work/expected" "$work/modes" >"$work/diff" || fail "mode changes: $(cat "$work/diff") $(cat "$work/err")"
for line in "info: story: gallery/casino_00 ran to the end of its code" "info: title: end game" \
  "info: MainThread stopped"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(cat "$work/err")"
done
grep -E "does not exist|extras: background" "$work/err" >"$work/missing" &&
  fail "the extras' background did not load: $(cat "$work/missing")"
grep -q "error: story\|warning: story" "$work/err" && fail "the casino's script reported a fault: $(cat "$work/err")"
# The casino's script ran in an adventure scene, its line waiting for the button.
printf '%s\n' "gallery/casino_00 0004 WRK wkMode = 1" "gallery/casino_00 000c FDS fdIn fdBlack Frames30" \
  "gallery/casino_00 0014 CHN Nobody" "gallery/casino_00 0018 LOC 1" "gallery/casino_00 001c BTN" \
  "gallery/casino_00 001e END" \
  >"$work/expected_casino"
grep -F "gallery/casino_00" "$work/out" | grep -v " LAB " >"$work/casino"
diff -u "$work/expected_casino" "$work/casino" >"$work/diff" || fail "the casino's script: $(cat "$work/diff")"
# It waited for the player: the extras came back only after the press that
# dismissed its line (the first press after the casino began).
casino_line=$(grep -nF -- "-> 12 (extras casino)" "$work/err" | head -1 | cut -d: -f1)
press_line=$(tail -n +"$casino_line" "$work/err" | grep -nF "info: input: frame" | head -1 | cut -d: -f1)
back_line=$(grep -nF "mode 12 (extras casino) -> 2 (extras)" "$work/err" | head -1 | cut -d: -f1)
[ -n "$press_line" ] && [ "$((casino_line + press_line - 1))" -lt "$back_line" ] ||
  fail "the casino went back to the extras before the player's press: $(sed -n "${casino_line},${back_line}p" "$work/err")"
# The end-game entry ended the run, not the frame limit.
grep -qF "info: title: cursor on End game" "$work/err" || fail "the title's cursor never reached End game"
echo "title, extras (their background), each gallery and back, the casino's line, end game: ok"
