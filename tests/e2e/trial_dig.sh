#!/usr/bin/env bash
# Class trials that go straight to the picture dig on the sample game's data.
# chap1/trial_dig_open is won by presses: once play begins, decide digs the
# one-colour grid away under the cursor and Y submits the tablet beneath; the
# trial reports 0 and the story says the cleared branch's line.
# chap1/trial_dig (problem dig001, a minute under a 12 x 8 grid) ends skipped
# with --minigame-skip and BACK (0), and lost when its time runs out without
# input (1). None reports an error. On the GPU, the first frame of play shows
# the grid of pieces over the dig's background, as the kept golden has it.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

no_dig_error() {
  grep -q "error: trial\|error: TrialController\|error: picture dig\|cannot run" "$work/err" &&
    fail "$1: an error: $(grep "error: \|cannot run" "$work/err")"
  grep -i "warning: picture dig\|warning: dig pictures\|error: dig" "$work/err" >"$work/dig" &&
    fail "$1: the dig's data is short: $(cat "$work/dig")"
  return 0
}

# expect NAME OUTCOME LOC-TAKEN LOC-NOT-TAKEN: the trial's result line and the branch run.
expect() {
  grep -qF "trial: picture dig -> $2" "$work/err" ||
    fail "$1: no \"trial: picture dig -> $2\": $(grep "trial\|dig" "$work/err" | tail -20)"
  for command in "LOC $3" "END"; do
    grep -qF "$command" "$work/out" || fail "$1: the story did not run \"$command\": $(tail -20 "$work/out")"
  done
  grep -q "LOC $4$" "$work/out" && fail "$1: the other branch ran: $(tail -20 "$work/out")"
  no_dig_error "$1"
}

run_sample_game 300 --gpu null --frames 3000 --script chap1/trial_dig_open \
  --input "$here/trial_dig_win_input.txt" --trace-script "${until_story_ends[@]}" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "picture dig: group dug" "picture dig: answer found" "picture dig: cleared"; do
  grep -qF "$line" "$work/err" || fail "won: no \"$line\": $(grep "dig" "$work/err" | tail -20)"
done
expect won 0 1 2
echo "the picture dig won by a dig and a submit: ok"

run_sample_game 300 --gpu null --frames 3000 --script chap1/trial_dig --minigame-skip \
  --input "$here/trial_dig_skip_input.txt" --trace-script "${until_story_ends[@]}" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
grep -qF "picture dig: skipped" "$work/err" || fail "skipped: no skip: $(grep "dig" "$work/err" | tail -20)"
expect skipped 0 1 2
echo "the picture dig skipped with BACK: ok"

run_sample_game 400 --gpu null --frames 6000 --script chap1/trial_dig \
  --input "$here/trial_dig_lost_input.txt" --trace-script "${until_story_ends[@]}" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
grep -qF "picture dig: time up" "$work/err" || fail "lost: no time-up: $(grep "dig" "$work/err" | tail -20)"
expect lost 1 2 1
echo "the picture dig lost when its time ran out: ok"

# The phase-start cut-in unfreezes the trial's still: without it the still
# stayed over the whole frame and the dig was black.
run_sample_game 300 --frames 3000 --script chap1/trial_dig --input "$here/trial_dig_lost_input.txt" \
  --trace-script --screenshot-on "picture dig: play" --screenshot "$work/play.png" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
[ -f "$work/play.png" ] || fail "no frame of play: $(grep "dig\|screenshot" "$work/err" | tail -20)"
no_dig_error "on the GPU"
"$png_compare" "$work/play.png" "$here/expected/trial_dig_play.png" 12 470 190 980 650 >"$work/check" 2>&1 ||
  fail "the dig's grid differs from the golden: $(cat "$work/check")"
echo "the picture dig's grid on the GPU: ok"
