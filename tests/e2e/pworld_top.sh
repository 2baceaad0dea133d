#!/usr/bin/env bash
# The program world on the sample game's data, headless: "--script
# chap1/pworld_top" by scripted input (pworld_top_input.txt), the field over
# the pier's stage. Veska's first
# line, then the field is the player's: the stick walks Talvi up to her,
# decide talks to her (the turn's label 215), her question of three answers
# opens, down and decide pick the second ("Choice1"), her answer to it plays
# and the scene ends. Then a picture on the GPU of the open question with
# the cursor on the second answer, against the kept golden (the same
# presses, the lines before the question passed by presses:
# pworld_top_picture_input.txt).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 500 --gpu null --frames 3000 --script chap1/pworld_top --trace-script \
  --input "$here/pworld_top_input.txt" >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -40 "$work/err")"
grep -q "error: " "$work/err" && fail "an error: $(grep error "$work/err")"
grep -qE "info: stage model: [0-9]+ meshes" "$work/err" || fail "the field's stage (MAP PIER) was not made: $(grep -i stage "$work/err")"
grep -E "warning: .*(does not exist|package failed|cannot be loaded)|no row" "$work/err" >"$work/packages" &&
  fail "a package or row of the scene is missing: $(cat "$work/packages")"
grep -o 'info: program world: .*' "$work/err" >"$work/world"
expected=(
  'program world: the player walks'
  'program world: character 15 within reach'
  'program world: turn 215'
  'program world: choice of 3 open'
  'program world: cursor on 1'
  'program world: choice 1'
)
printf 'info: %s\n' "${expected[@]}" >"$work/expected"
diff -u "$work/expected" "$work/world" >"$work/diff" || fail "the program world's lines: $(cat "$work/diff")"
# The turn's branch ran before the question, the second answer's line after it.
grep -q "JMP lab_Talk" "$work/out" || fail "the turn did not reach its branch: $(tail -20 "$work/out")"
grep -q "LOC 8" "$work/out" || fail "the second answer's line did not play: $(tail -20 "$work/out")"
grep -q "LOC [79]" "$work/out" && fail "another answer's line played: $(tail -20 "$work/out")"
grep -qF 'info: story: run of "chap1/pworld_top" ended' "$work/err" || fail "the scene did not end: $(tail -40 "$work/err")"
echo "the player walked to Veska, talked to her and picked the second answer; the scene ended: ok"

# The open question on the GPU, its line complete, the cursor on the second
# answer: the message plate with the name base, Veska's name picture on it
# and her face in the icon frame, the page mark,
# the frame and the zoom's vignette over the field's stage, the pier's quay
# hatched by its touch filter (the music display's bars follow the music's
# moment: the picture is compared below them, from the second answer down).
# The stage is held still (--still-stages): the lamp's sign, the plants and
# the sea's ripples count from the frame the stage loaded, and how many frames
# lie between that and the question varies with the machine's load, so the
# light they throw on the water under the plate would stand elsewhere from
# run to run. It is taken well before
# decide is pressed, so a window thread that lags the logic under load still
# shows the settled question.
# Paced, as stage_quay_lit.sh's: in lock step every logic frame up to the
# picture is drawn on the software GPU, where a paced window skips the frames
# it falls behind on; the presses are keyed on the story's reports and the
# picture's frame is held until the screen shows it.
e2e_pacing=""
run_sample_game 500 --gpu vulkan --still-stages --frames 3000 --script chap1/pworld_top --trace-script \
  --input "$here/pworld_top_picture_input.txt" --screenshot "$work/choice.png" --screenshot-on "program world: cursor on 1" \
  --screenshot-after 150 >"$work/out" 2>&1 || fail "the picture's run: exit $?: $(tail -40 "$work/out")"
grep -qF 'screenshot on "program world: cursor on 1": taken' "$work/out" ||
  fail "the picture was not taken on the cursor's move: $(tail -n 20 "$work/out")"
"$png_compare" "$work/choice.png" "$here/expected/pworld_top_choice.png" 12 0 560 1920 520 >"$work/check" 2>&1 ||
  fail "the open question differs from the golden: $(cat "$work/check")"
echo "the open question on the GPU: ok"
