#!/usr/bin/env bash
# "--mode 15" on the sample game's data: the dispatcher starts in the debug
# title instead of the logo. The sample's debug title flash comes in and waits
# for a button (the game keeps running its frames to the end instead of
# hanging); a press brings the top menu (the debug menus' unit tests hold
# what a missing title flash does). "--mode" and
# "--debug-menu-level" refuse bad values before the game starts.
q7="$1"
data_dir="$2"
png_check="$3"
png_compare="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

# A sanitizer build takes several hundred frames to reach the debug title.
run_sample_game 300 --frames 600 \
  --mode 15 --debug-menu-level 999 --screenshot "$work/debug.png" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(cat "$work/err")"
for line in "info: mode 0 (logo) -> 15 (debug title)" "info: debug title: panel 0 shown" "info: MainThread stopped"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(cat "$work/err")"
done
grep -q "warning: " "$work/err" && fail "a warning: $(grep "warning: " "$work/err")"
grep -q -- "-> 1 (title)" "$work/err" && fail "the debug title left without input: $(cat "$work/err")"
# The title is drawn (lavapipe): the frame is not all black.
"$png_check" "$work/debug.png" 1920 1080 0 0 0 255 >/dev/null && fail "the title is not on screen"
echo "debug title: ok"

# A press brings the top menu: its two rows at level 0, the first one's red
# bar (x 680-1240, 712-760) on the panel's black backing (x 660-1260, 680-840).
cat >"$work/press.txt" <<'INPUT'
after "-> 15 (debug title)" 60/30 decide:3
INPUT
run_sample_game 300 --frames 400 --mode 15 --input "$work/press.txt" --screenshot-on "debug title: panel 1 shown" \
  --screenshot-after 10 --screenshot "$work/menu.png" >"$work/out" 2>"$work/err" || fail "top menu: exit $?: $(cat "$work/err")"
"$png_check" "$work/menu.png" 1920 1080 255 64 64 255 700 716 8 >"$work/check" 2>&1 ||
  fail "the cursor bar is not on screen: $(cat "$work/check")"
"$png_check" "$work/menu.png" 1920 1080 0 0 0 255 665 835 4 >"$work/check" 2>&1 ||
  fail "the panel's backing is not on screen: $(cat "$work/check")"
"$png_compare" "$work/menu.png" "$here/expected/debug_title_menu.png" 12 0 0 1920 1080 >"$work/check" 2>&1 ||
  fail "the top menu's picture differs from the golden: $(cat "$work/check")"
echo "debug title, top menu: ok"

# At level 1, down to the minigames, in, down to the argument battle and in:
# panel 4 lists its stages, each row with its number and name.
cat >"$work/stages.txt" <<'INPUT'
after "debug title: panel 0 shown" 10/30 decide:3
after "debug title: panel 1 shown" 20/90 down
after "debug title: panel 1, cursor on row 1" 20/90 decide:2
after "debug title: panel 2 shown" 20/90 down
after "debug title: panel 2, cursor on row 1" 20/90 down
after "debug title: panel 2, cursor on row 2" 20/90 down
after "debug title: panel 2, cursor on row 3" 20/90 down
after "debug title: panel 2, cursor on row 4" 20/90 decide:2
INPUT
run_sample_game 300 --frames 1500 --mode 15 --debug-menu-level 1 --input "$work/stages.txt" \
  --screenshot-on "debug title: panel 4 shown" --screenshot-after 20 --screenshot "$work/stages.png" >"$work/out" 2>"$work/err" ||
  fail "stages: exit $?: $(cat "$work/err")"
"$png_compare" "$work/stages.png" "$here/expected/debug_title_stages.png" 12 0 0 1920 1080 >"$work/check" 2>&1 ||
  fail "the stage list's picture differs from the golden: $(cat "$work/check")"
echo "debug title, the argument battle's stages: ok"

for bad in "--mode 19" "--mode x" "--debug-menu-level" "--debug-menu-level 1z"; do
  status=0
  # shellcheck disable=SC2086
  "$q7" --headless $bad >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "\"$bad\": exit status $status, expected 2"
  grep -qF -- "${bad%% *}" "$work/out" || fail "the refusal does not name the option: $(cat "$work/out")"
done
echo "bad values: ok"
