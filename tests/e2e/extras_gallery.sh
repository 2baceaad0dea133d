#!/usr/bin/env bash
# A gallery page over the extras' background on the GPU (lavapipe on a
# machine without one): the extras menu ("--mode 2") opens the sound gallery
# by scripted input (extras_gallery_shot_input.txt) and the picture is taken
# on the first frame after its list has opened. The extras' background (one
# of flash/gallery/program/g_bg_image/g_bg_NN.ktc, the same one on every
# scripted run, whose random numbers start from a fixed seed) loads without
# a warning, and the whole frame, the list and the button guide over the
# background, is the kept golden (expected/extras_sound_gallery.png;
# Q7_UPDATE_GOLDEN=1 writes it anew, to be looked at before it is committed).
# Then the casino's entry (extras_casino_shot_input.txt): the sample's casino
# is closed, its script's line says so in the message window and waits for
# the button; that whole frame is the second golden
# (expected/extras_casino_closed.png).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 300 --gpu vulkan --frames 3000 --mode 2 --input "$here/extras_gallery_shot_input.txt" \
  --screenshot "$work/gallery.png" --screenshot-on "gallery: Sound gallery open" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -20 "$work/err")"
grep -qF "mode 2 (extras) -> 7 (sound gallery)" "$work/err" || fail "the sound gallery did not open: $(cat "$work/err")"
grep -E "does not exist|extras: background|error: " "$work/err" >"$work/missing" &&
  fail "the extras' background or a package did not load: $(cat "$work/missing")"
"$png_compare" "$work/gallery.png" "$here/expected/extras_sound_gallery.png" 12 0 0 1920 1080 >"$work/check" 2>&1 ||
  fail "the sound gallery's picture differs from the golden: $(cat "$work/check")"
echo "the sound gallery over the extras' background, its picture compared: ok"

run_sample_game 300 --gpu vulkan --frames 3000 --mode 2 --input "$here/extras_casino_shot_input.txt" \
  --screenshot "$work/casino.png" --screenshot-on "gallery/casino_00 001c BTN" --screenshot-after 120 \
  >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -20 "$work/err")"
grep -qF "mode 2 (extras) -> 12 (extras casino)" "$work/err" || fail "the casino did not open: $(cat "$work/err")"
grep -E "does not exist|error: |warning: " "$work/err" >"$work/missing" &&
  fail "the casino's line reported a fault: $(cat "$work/missing")"
"$png_compare" "$work/casino.png" "$here/expected/extras_casino_closed.png" 12 0 0 1920 1080 >"$work/check" 2>&1 ||
  fail "the casino's picture differs from the golden: $(cat "$work/check")"
echo "the casino's closed line in its message window, its picture compared: ok"
