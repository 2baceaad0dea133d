#!/usr/bin/env bash
# Saving and continuing as a player does it, on the sample game's data, with
# the user's data folder in the scratch folder:
# 1. A new game, played by scripted input to the prologue's save point; Yes
#    to its question, the slot list's third slot; the story goes on to its
#    next line, where the run ends.
# 2. Started again: the title opens on Continue, decide; the saved scene is
#    restored and the story goes on from the save point: its commands from
#    there are those of the first run (trace), and the frame it ends on is the
#    first run's last frame.
# 3. A damaged save in the first slot: the title's Load lists it as damaged
#    and refuses it, one warning telling the damage; the save in the third
#    slot still loads.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game
remote="$XDG_DATA_HOME/briselvekto-q7/remote"
frames=2400

run_sample_game 500 --gpu null --frames "$frames" --input "$here/save_continue_input.txt" --trace-script \
  --screenshot "$work/saved.png" >"$work/out1" 2>"$work/err1" || fail "first run: exit $?: $(cat "$work/err1")"
grep -qF "info: save point: saved" "$work/err1" || fail "the save point did not save: $(cat "$work/err1")"
[ -f "$remote/SAVE-DATA02.dat" ] || fail "no save in the third slot: $(ls -R "$XDG_DATA_HOME") $(cat "$work/err1")"
for slot in 00 01 03; do
  [ ! -e "$remote/SAVE-DATA$slot.dat" ] || fail "a save in slot file $slot"
done
grep -q "error: story" "$work/err1" && fail "the story reported an error: $(cat "$work/err1")"
# What the story ran after its save point.
sed -n '/MOD modSavePoint PrologueQuay/,$p' "$work/out1" | tail -n +2 >"$work/after_save"
[ -s "$work/after_save" ] || fail "the story did not go on after the save: $(cat "$work/out1")"
echo "new game saved at the save point: ok"

run_sample_game 500 --gpu null --frames "$frames" --input "$here/save_continue_again_input.txt" --trace-script \
  --screenshot "$work/continued.png" >"$work/out2" 2>"$work/err2" || fail "second run: exit $?: $(cat "$work/err2")"
grep -qF "info: title: continue from slot 3" "$work/err2" || fail "the title did not continue: $(cat "$work/err2")"
grep -qF "info: mode 1 (title) -> -1 (story)" "$work/err2" || fail "no story after Continue: $(cat "$work/err2")"
grep -q "error: story" "$work/err2" && fail "the continued story reported an error: $(cat "$work/err2")"
diff -u "$work/after_save" "$work/out2" >"$work/diff" || fail "the continued story differs: $(cat "$work/diff")"
"$png_compare" "$work/saved.png" "$work/continued.png" 8 || fail "the continued frame is not the saved one"
echo "continued from the title: ok"

head -c 200000 "$remote/SAVE-DATA02.dat" >"$remote/SAVE-DATA00.dat"
# The list's scan and the presses take longer than Continue: more frames.
run_sample_game 500 --gpu null --frames $((frames + 1200)) --input "$here/save_continue_load_input.txt" --trace-script \
  >"$work/out3" 2>"$work/err3" || fail "third run: exit $?: $(cat "$work/err3")"
grep -qF "Slot 1 cannot be loaded: the file is 200000 bytes" "$work/err3" || fail "the damaged slot was not refused: $(cat "$work/err3")"
# The title's look and the list's both check the slot: the damage is told once.
[ "$(grep -c '^q7: warning: save: SAVE-DATA00.dat refused: the file is 200000 bytes' "$work/err3")" -eq 1 ] ||
  fail "the damaged slot is not told in one line: $(grep -F SAVE-DATA00 "$work/err3")"
grep -qF "info: title: continue from slot 3" "$work/err3" || fail "the third slot did not load: $(cat "$work/err3")"
diff -u "$work/after_save" "$work/out3" >"$work/diff" || fail "the loaded story differs: $(cat "$work/diff")"
echo "a damaged slot refused, another loaded: ok"
