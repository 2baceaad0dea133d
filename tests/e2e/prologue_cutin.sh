#!/usr/bin/env bash
# The prologue's cut-in screen, headless on Vulkan, reached by scripted input:
# the kinema conversation's first line 60 logic frames on. Each of the three
# panels shows its position in its own camera (Veska, Talvi, the lantern),
# not a black or empty window: the middle of each panel holds a picture of
# many colours. The screen's whole frame is the render golden of
# tests/app/cutin_screen_render_test.cpp.
q7="$1"
data_dir="$2"
png_check="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

run_sample_game 300 --gpu vulkan --frames 3000 --script chap0/prologue_top --trace-script --no-light-pass \
  --screenshot-on "LOC 19" --screenshot-after 60 --screenshot "$work/cutin.png" \
  --input "$here/prologue_cutin_input.txt" >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
grep -E 'error:' "$work/out" >"$work/errors" && fail "errors: $(cat "$work/errors")"
for panel in "left 250" "middle 840" "right 1430"; do
  x="${panel##* }"
  "$png_check" "$work/cutin.png" 1920 1080 --colours 40 "$x" 330 240 240 >"$work/check" 2>&1 ||
    fail "the ${panel% *} panel shows no picture: $(cat "$work/check")"
done
echo "the cut-in's three panels: ok"
