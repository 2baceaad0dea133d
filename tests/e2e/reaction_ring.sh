#!/usr/bin/env bash
# The reaction ring in an adventure scene, on the sample game's data,
# headless: "--script chap1/reaction_demo" by scripted input
# (reaction_ring_input.txt), with auto mode turned off so that the lines wait
# for presses however slowly the packages load. While Veska's line waits, the
# stick opens the ring; the pointer going right shows the inner answer, then
# the outer one; decide plays the outer answer's voice; a later decide takes
# the story on to Talvi's line, which opens no ring (he is the player), and to
# its end. Then a picture on the GPU of the open ring with the outer answer
# under the pointer, against the kept golden (the translucent ring over the
# dormitory's right lamp and the foot of the bed beside it).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 500 --gpu null --frames 3000 --script chap1/reaction_demo --trace-script \
  --input "$here/reaction_ring_input.txt" >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -40 "$work/err")"
grep -q "error: " "$work/err" && fail "an error: $(grep error "$work/err")"
grep -E "warning: .*(does not exist|package failed)|no row" "$work/err" >"$work/packages" &&
  fail "a package or row of the scene is missing: $(cat "$work/packages")"
grep -o 'info: reaction ring: .*' "$work/err" >"$work/ring"
expected=(
  'reaction ring: open'
  'reaction ring: answer 11'
  'reaction ring: answer 10'
  'reaction ring: answer 10 chosen, voice "V_TALVI_REACT_WAIT"'
)
printf 'info: %s\n' "${expected[@]}" >"$work/expected"
diff -u "$work/expected" "$work/ring" >"$work/diff" || fail "the ring's lines: $(cat "$work/diff")"
# The chosen answer came before the story went on to Talvi's line.
chosen=$(grep -n 'reaction ring: answer 10 chosen' "$work/err" | head -1 | cut -d: -f1)
grep -q "LOC 2" "$work/out" || fail "the story did not go on to Talvi's line: $(tail -20 "$work/out")"
grep -qF 'info: story: run of "chap1/reaction_demo" ended' "$work/err" || fail "the scene did not end: $(tail -40 "$work/err")"
[ -n "$chosen" ] || fail "no answer chosen"
echo "the ring opened, showed its answers, played the chosen voice; the story went on: ok"

# The open ring on the GPU with the outer answer under the pointer (its line
# under the ring, the pointer past the inner circle on the right), taken 100
# logic frames after the answer came under it, 10 before the choice: the
# game holds the story at that frame until the screen shows it. The ring's
# fill (its "yes" play) starts once the logic thread has seen its opening end
# on the screen, so a screen that lags the story starts it as many frames
# late; 100 frames leave room for the lag of a sanitizer build (70 did not).
# Paced, as stage_quay_lit.sh's: in lock step every logic frame up to the
# picture is drawn on the software GPU, where a paced window skips the frames
# it falls behind on (the same picture with twelve runs at once on two cores,
# three to six logic frames a window frame).
e2e_pacing=""
run_sample_game 500 --gpu vulkan --frames 3000 --script chap1/reaction_demo --trace-script \
  --input "$here/reaction_ring_input.txt" --screenshot "$work/ring.png" --screenshot-on "reaction ring: answer 10" \
  --screenshot-after 100 >"$work/out" 2>&1 || fail "the picture's run: exit $?: $(tail -40 "$work/out")"
grep -qF 'screenshot on "reaction ring: answer 10": taken' "$work/out" ||
  fail "the picture was not taken with the answer under the pointer: $(tail -n 20 "$work/out")"
"$png_compare" "$work/ring.png" "$here/expected/reaction_ring_open.png" 12 1280 240 640 560 >"$work/check" 2>&1 ||
  fail "the open ring differs from the golden: $(cat "$work/check")"
echo "the open ring on the GPU: ok"
