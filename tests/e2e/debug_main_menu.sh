#!/usr/bin/env bash
# "--mode 16" on the sample game's data: the dispatcher starts in the debug
# main menu instead of the logo, at every debug menu level. Without input the
# menu waits on its main panel: the game runs its frames to the end instead of
# hanging or leaving the mode, and the panel is drawn.
q7="$1"
data_dir="$2"
png_check="$3"
png_compare="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

# Start-up reaches boot state 3 while the frames go on: a sanitizer build
# takes several hundred frames for it.
for level in 0 1 999; do
  run_sample_game 300 --frames 600 \
    --mode 16 --debug-menu-level "$level" --screenshot "$work/main$level.png" >"$work/out" 2>"$work/err" ||
    fail "level $level: exit $?: $(cat "$work/err")"
  for line in "info: mode 0 (logo) -> 16 (debug main menu)" "info: boot state 2 -> 3" "info: MainThread stopped"; do
    grep -qF "$line" "$work/err" || fail "level $level: no \"$line\": $(cat "$work/err")"
  done
  grep -qF "mode 16 (debug main menu) -> " "$work/err" &&
    fail "level $level: the debug main menu left without input: $(cat "$work/err")"
  grep -qF "debug main menu: the mode resident set" "$work/err" &&
    fail "level $level: the menu's resident set did not come: $(cat "$work/err")"
  # The main panel is drawn (lavapipe): the frame is not all black.
  "$png_check" "$work/main$level.png" 1920 1080 0 0 0 255 >/dev/null && fail "level $level: no panel on screen"
done
# Level 0's panel, as a person reads it: the heading, the eight rows in white,
# the first one on its red bar.
"$png_compare" "$work/main0.png" "$here/expected/debug_main_menu.png" 12 0 0 1920 1080 >"$work/check" 2>&1 ||
  fail "the main panel's picture differs from the golden: $(cat "$work/check")"
echo "debug main menu: ok"

# Its first entry starts the first chapter of the sample's Chapter.dat: the
# prologue's script runs (the decide repeats until the menu takes it).
cat >"$work/first.txt" <<'INPUT'
after "-> 16 (debug main menu)" 30/20 decide:3
INPUT
run_sample_game 300 --gpu null --frames 900 --mode 16 --trace-script --input "$work/first.txt" \
  >"$work/out" 2>"$work/err" || fail "first entry: exit $?: $(cat "$work/err")"
grep -qF "info: mode 16 (debug main menu) -> -1 (story)" "$work/err" ||
  fail "the first entry did not start the story: $(cat "$work/err")"
grep -q "error: story" "$work/err" && fail "the first entry's script failed: $(cat "$work/err")"
grep -q "^chap0/prologue_top " "$work/out" || fail "the prologue did not run: $(head -5 "$work/out")"
echo "debug main menu, first entry: ok"
