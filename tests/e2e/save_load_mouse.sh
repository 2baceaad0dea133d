#!/usr/bin/env bash
# A save and a load made with the mouse alone (no key, no pad button), on the
# sample game's data, unpaced:
# 1. A new game clicked through to the prologue's save point; Yes, and the
#    slot list's second row pointed at and clicked: the save is written there.
# 2. Started again: on the title the pointer goes to Load, the list's second
#    row is pointed at and clicked; the saved scene comes back and the story
#    goes on from the save point as the first run did.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game
remote="$XDG_DATA_HOME/briselvekto-q7/remote"
save_input="$here/save_load_mouse_save_input.txt"
load_input="$here/save_load_mouse_load_input.txt"

# The scripts press nothing but the mouse.
for input in "$save_input" "$load_input"; do
  others="$(sed 's/#.*//; s/after "[^"]*"//' "$input" | tr -s ' \t' '\n\n' | grep -v '^$' |
    grep -vE '^[0-9]+(/[0-9]+)?$|^(click_left|click_right|click_middle)(:[0-9]+)?$|^(point|mouse|wheel):')"
  [ -z "$others" ] || fail "$(basename "$input") presses more than the mouse: $others"
done

run_sample_game 300 --gpu null --frames 3000 --input "$save_input" --trace-script >"$work/out1" 2>"$work/err1" ||
  fail "first run: exit $?: $(cat "$work/err1")"
grep -qF "info: save point: saved" "$work/err1" || fail "the save point did not save: $(cat "$work/err1")"
[ -f "$remote/SAVE-DATA01.dat" ] || fail "no save in the second slot: $(ls -R "$XDG_DATA_HOME") $(cat "$work/err1")"
for slot in 00 02; do
  [ ! -e "$remote/SAVE-DATA$slot.dat" ] || fail "a save in slot file $slot"
done
grep -q "error: story" "$work/err1" && fail "the story reported an error: $(cat "$work/err1")"
after_save="$(sed -n '/MOD modSavePoint PrologueQuay/{n;p;q}' "$work/out1")"
[ -n "$after_save" ] || fail "the story did not go on after the save: $(cat "$work/out1")"
echo "saved with the mouse: ok"

run_sample_game 300 --gpu null --frames 2400 --input "$load_input" --trace-script >"$work/out2" 2>"$work/err2" ||
  fail "second run: exit $?: $(cat "$work/err2")"
grep -qF "info: title: cursor on Load" "$work/err2" || fail "the pointer did not reach Load: $(cat "$work/err2")"
grep -qF "info: title: continue from slot 2" "$work/err2" || fail "the second slot did not load: $(cat "$work/err2")"
grep -qF "info: mode 1 (title) -> -1 (story)" "$work/err2" || fail "no story after the load: $(cat "$work/err2")"
grep -q "error: story" "$work/err2" && fail "the loaded story reported an error: $(cat "$work/err2")"
[ "$(head -n 1 "$work/out2")" = "$after_save" ] ||
  fail "the loaded story does not go on from the save point: $(head -n 3 "$work/out2") (wanted $after_save)"
echo "loaded with the mouse: ok"
