#!/usr/bin/env bash
# The prologue on the GPU (lavapipe on a machine without one), played by
# scripted input to Veska's first voiced line, which then waits for the
# button: the picture, taken two seconds of logic frames after the button
# wait begins (the line types out well within them) however long the loads
# before it took, shows the line's text under her name plate. The
# window's plate and first text line are compared with the kept golden
# picture (expected/story_line_waiting.png; Q7_UPDATE_GOLDEN=1 writes it
# anew, to be looked at before it is committed). The music panel at the top
# left stands beside it: its title, level and gauge as the kept golden
# (expected/status_displays.png) has them, and each of the eight visualiser
# bars rising from its foot (their heights follow the music's playback, so
# only their feet are checked, lit somewhere between the bar's two colours).
# The quay behind the window is drawn unlit (--no-light-pass), so the
# picture holds the line and not the stage's light (stage_quay_lit.sh's).
q7="$1"
data_dir="$2"
png_compare="$3"
png_check="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

# The title's New game, then the two lines before Veska's.
head -n 12 "$here/story_whole_input.txt" | grep -v '^#' | grep . >"$work/input"
[ "$(wc -l <"$work/input")" = 3 ] || fail "the input's first presses are not what this test expects: $(cat "$work/input")"
run_sample_game 300 --frames 20000 --input "$work/input" --trace-script --screenshot "$work/line.png" --no-light-pass \
  --screenshot-on "0096 BTN" --screenshot-after 120 >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
tail -n 2 "$work/out" | tr -s ' ' >"$work/last"
printf '%s\n' "chap0/prologue_top 0092 LOC 7" "chap0/prologue_top 0096 BTN" >"$work/expected"
diff -u "$work/expected" "$work/last" >"$work/diff" || fail "the story did not stop at Veska's line: $(cat "$work/diff")"
"$png_compare" "$work/line.png" "$here/expected/story_line_waiting.png" 12 170 700 1100 160 >"$work/check" 2>&1 ||
  fail "the waiting line's frame: $(cat "$work/check")"
"$png_compare" "$work/line.png" "$here/expected/status_displays.png" 12 300 50 560 180 >"$work/check" 2>&1 ||
  fail "the music panel's title and level: $(cat "$work/check")"
for foot in "139 192" "156 182" "174 174" "193 169" "213 167" "233 169" "252 174" "270 182"; do
  # shellcheck disable=SC2086
  "$png_check" "$work/line.png" 1920 1080 96 194 200 255 $foot 65 >"$work/check" 2>&1 ||
    fail "no visualiser bar at ($foot): $(cat "$work/check")"
done
echo "the waiting line is shown: ok"
