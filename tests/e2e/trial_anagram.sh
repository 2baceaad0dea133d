#!/usr/bin/env bash
# A class trial that goes straight to the anagram ("--script
# chap1/trial_anagram", stage "stage001": a minute) on the sample
# game's data. With --minigame-skip, BACK during play skips the game as if it
# was won: the trial reports 0 and the story says the cleared branch's line.
# Without input the time runs out: the trial reports 1 and the story says the
# lost branch's line. Neither reports an error. On the GPU, the frame at which
# play begins (the game reports it; the loads before may take long) shows
# the stage lit behind the letters, the six answer slots in the frame's top
# bar and the question's panel; the letters themselves drift where they will
# and are only looked at.
q7="$1"
data_dir="$2"
png_check="$3"
png_compare="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

no_trial_error() {
  grep -q "error: trial\|error: TrialController\|error: anagram\|error: AnagramGame" "$work/err" &&
    fail "$1: the trial reported an error: $(grep "error: " "$work/err")"
  grep -qF "the start screen could not be loaded" "$work/err" && fail "$1: no phase-start banner"
  grep -qF "end screen" "$work/err" && fail "$1: an end screen is missing: $(grep -F "end screen" "$work/err")"
  grep -i "error: .*\.ktc\|warning: .*\.ktc" "$work/err" >"$work/packages" &&
    fail "$1: a package is missing: $(cat "$work/packages")"
  return 0
}

run_sample_game 300 --gpu null --frames 2400 --script chap1/trial_anagram --minigame-skip \
  --input "$here/trial_anagram_skip_input.txt" --trace-script "${until_story_ends[@]}" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "trial: anagram -> 0"; do
  grep -qF "$line" "$work/err" || fail "skipped: no \"$line\": $(grep "trial\|anagram\|Anagram" "$work/err" | tail -20)"
done
for command in "MOD modAnagram stage001 0 -1" "LOC 1" "END"; do
  grep -qF "$command" "$work/out" || fail "skipped: the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 2$" "$work/out" && fail "skipped: the lost branch ran: $(tail -20 "$work/out")"
no_trial_error skipped
echo "the anagram skipped with BACK: ok"

run_sample_game 400 --gpu null --frames 6000 --script chap1/trial_anagram \
  --input "$here/trial_anagram_lost_input.txt" --trace-script "${until_story_ends[@]}" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
grep -qF "trial: anagram -> 1" "$work/err" || fail "lost: no \"trial: anagram -> 1\": $(grep "trial\|anagram\|Anagram" "$work/err" | tail -20)"
for command in "LOC 2" "END"; do
  grep -qF "$command" "$work/out" || fail "lost: the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 1$" "$work/out" && fail "lost: the cleared branch ran: $(tail -20 "$work/out")"
no_trial_error lost
echo "the anagram lost when its time ran out: ok"

run_sample_game 400 --frames 3000 --script chap1/trial_anagram --input "$here/trial_anagram_lost_input.txt" \
  --trace-script --screenshot "$work/play.png" --screenshot-on "anagram: playing" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
grep -qF "trial: anagram ->" "$work/err" && fail "the frame was taken after the game: $(grep "anagram" "$work/err")"
no_trial_error "on the GPU"
# The stage's light: most of five points across it warm (a letter may drift
# over one). The light swells and dims as the game's background table runs, and
# how far it has run at the frame taken depends on how long the loads took, so
# the check takes the whole range the light goes through (about 120 100 65 at
# its dimmest corner, 251 225 150 at its brightest middle); an unlit stage is
# near black.
lit=0
: >"$work/light"
for point in "960 300" "960 700" "600 500" "1320 500" "960 540"; do
  # shellcheck disable=SC2086
  "$png_check" "$work/play.png" 1920 1080 180 158 105 255 $point 75 >>"$work/light" 2>&1 && lit=$((lit + 1))
done
[ "$lit" -ge 3 ] || fail "the stage is not lit ($lit of 5 points): $(cat "$work/light")"
# The answer's six slots in the top bar, and the gap after them.
for slot in 0 1 2 3 4 5; do
  "$png_check" "$work/play.png" 1920 1080 15 17 32 255 $((142 + 110 * slot)) 97 12 >"$work/check" 2>&1 ||
    fail "no answer slot $slot: $(cat "$work/check")"
done
"$png_check" "$work/play.png" 1920 1080 15 17 32 255 802 97 12 >/dev/null 2>&1 && fail "a seventh answer slot"
# The question in the colours its screen gives it, white and its guide line
# cream (F0E0B0), not dimmed by the stage frame drawn over its player: points
# on the strokes of "What" and of "X: light".
for point in "604 960" "700 960"; do
  # shellcheck disable=SC2086
  "$png_check" "$work/play.png" 1920 1080 255 255 255 255 $point 8 >"$work/check" 2>&1 ||
    fail "the question is not white at $point: $(cat "$work/check")"
done
"$png_check" "$work/play.png" 1920 1080 240 224 176 255 1301 918 8 >"$work/check" 2>&1 ||
  fail "the question's guide is not cream: $(cat "$work/check")"
# The question's window under the stage (its back, the question and the
# guide line; no letter drifts there) against its golden,
# expected/anagram_question.png.
"$png_compare" "$work/play.png" "$here/expected/anagram_question.png" 12 570 906 920 134 >"$work/check" 2>&1 ||
  fail "the question's window differs from the golden: $(cat "$work/check")"
echo "the anagram's stage on the GPU: ok"
