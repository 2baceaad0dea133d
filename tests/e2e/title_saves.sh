#!/usr/bin/env bash
# The title over the player's saves, as a player meets them, on the sample
# game's data with the user's data folder in the scratch folder:
# 1. A save in slot 3 (made at the prologue's save point): Continue and Load are offered once
#    the title's survey has answered, and a decide pressed from the title's
#    first frame on is not taken before (it would start a new game): the
#    cursor is on Continue when they come, and Continue loads slot 3.
# 2. The same save, Load: the slot list holds it with its chapter and place,
#    its play time and its date.
# 3. The only save damaged (a file of 1000 bytes): Load is offered, lists it
#    as "Damaged save" with why, and refuses it; the title comes back on cancel.
# Each run ends with the picture of its moment (the null GPU: the render test
# title_saves_render_test.cpp holds the pixels to goldens).
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game
remote="$XDG_DATA_HOME/briselvekto-q7/remote"
# The save a player makes at the prologue's save point (save_continue.sh's
# first run), in slot 3.
run_sample_game 500 --gpu null --frames 2400 --input "$here/save_continue_input.txt" >"$work/out0" 2>&1 ||
  fail "the save run: exit $?: $(cat "$work/out0")"
[ -f "$remote/SAVE-DATA02.dat" ] || fail "no save in slot 3: $(cat "$work/out0")"

# A decide every 20 frames from the title's first frames on, as a player
# in a hurry presses (the repeats stop at the survey's answer; then one more).
cat >"$work/continue_input.txt" <<'IN'
after "(logo) -> 1 (title)" 1/20 decide:3
after "title: Continue and Load offered" 10/20 decide:3
IN
run_sample_game 300 --gpu null --frames 3000 --input "$work/continue_input.txt" \
  --screenshot "$work/continue.png" --screenshot-on "(title) -> -1 (story)" \
  >"$work/out1" 2>&1 || fail "continue: exit $?: $(cat "$work/out1")"
[ "$(grep -c "input: frame .*: decide" "$work/out1")" -ge 3 ] || fail "too few decides before the rows: $(cat "$work/out1")"
grep -qF "info: title: continue from slot 3" "$work/out1" || fail "no Continue from slot 3: $(cat "$work/out1")"
grep -qF 'run of "chap0/prologue_top" starts' "$work/out1" && fail "a new game started: $(cat "$work/out1")"
[ -s "$work/continue.png" ] || fail "continue: no picture"
echo "title with a save: Continue, and no decide taken before it: ok"

cat >"$work/load_input.txt" <<'IN'
after "title: Continue and Load offered" 10/20 down:3
after "title: cursor on Load" 5/20 decide:3
IN
run_sample_game 300 --gpu null --frames 3000 --input "$work/load_input.txt" \
  --screenshot "$work/load.png" --screenshot-on "load list at slot 1" --screenshot-after 30 \
  >"$work/out2" 2>&1 || fail "load list: exit $?: $(cat "$work/out2")"
row="$(grep -F "save/load screen: 03  " "$work/out2")" || fail "no row of slot 3: $(cat "$work/out2")"
echo "$row" | grep -qE "03  Prologue: The Glass Quay - Up from the Quay  0:00:[0-9]{2}  20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]$" ||
  fail "slot 3's row is not chapter - place, play time, date: $row"
[ -s "$work/load.png" ] || fail "load list: no picture"
echo "the load list: ok ($row)"

rm -f "$remote/SAVE-DATA02.dat"
head -c 1000 /dev/zero >"$remote/SAVE-DATA00.dat"
cat >"$work/damaged_input.txt" <<'IN'
after "title: Continue and Load offered" 10/20 up:3
after "title: cursor on Load" 5/20 decide:3
after "load list at slot 1" 10/20 decide:3
after "slot 1 cannot be loaded" 10/20 cancel:3
after "title: back from the save slots" 5/20 down:3
IN
run_sample_game 300 --gpu null --frames 3000 --input "$work/damaged_input.txt" \
  --screenshot "$work/damaged.png" --screenshot-on "title: cursor on New game" \
  >"$work/out3" 2>&1 || fail "damaged: exit $?: $(cat "$work/out3")"
grep -qF "save/load screen: 01  Damaged save: the file is 1000 bytes, not 279528" "$work/out3" ||
  fail "the damaged save is not listed with why: $(cat "$work/out3")"
grep -qF "Slot 1 cannot be loaded: the file is 1000 bytes, not 279528" "$work/out3" ||
  fail "the damaged save was not refused: $(cat "$work/out3")"
[ -s "$work/damaged.png" ] || fail "damaged: no picture"
[ "$(stat -c %s "$remote/SAVE-DATA00.dat")" = 1000 ] || fail "the damaged file was changed"
echo "the only save damaged, listed and refused: ok"
