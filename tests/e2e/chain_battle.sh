#!/usr/bin/env bash
# Chapter 6's argument battle in the courtroom from the story
# ("--script chap6/chain_battle") on the sample game. Arguments: q7 data_dir
# png_compare WHICH, WHICH one of:
#   won      a scripted player strikes every note on its impact and answers
#            the three interim questions and the final one right
#            (chain_battle_won_input.txt): twelve CRITICALs, four questions,
#            the battle won, the story on at marker 0 (LOC 2); then the same
#            play on the GPU (lavapipe on a machine without one), pictured 20
#            frames after the fifth note's impact (paced, not in lock step),
#            mid-battle in section 1,
#            the courtroom left and right of the opponent, with the three
#            chains still held after section 0's broke (flown in long
#            before, in their steady animation, ending at his chest joint)
#            and the section's railing (stage object 18) round the rug,
#            against the kept goldens (expected/chain_battle_section1_left.png and _right.png;
#            Q7_UPDATE_GOLDEN=1 writes them anew, to be looked at before they
#            are committed).
#   lost     a player who never presses loses the voice: lost, marker 1 (LOC 3);
#            a player who strikes every note but answers no question
#            (chain_battle_timeout_input.txt) fails each question on its own
#            clock until the battle's time is over: "time over", lost, the
#            story's time-over branch (ChkTimeOut), whose line is the loss's
#            (LOC 3).
q7="$1"
data_dir="$2"
png_compare="$3"
which="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

# Runs the battle with INPUT (further options after it); the steps the test
# compares in $work/steps, the story's markers in $work/markers.
play() {
  local input="$1"
  shift
  run_sample_game 600 --frames 6000 --script chap6/chain_battle --trace-script --input "$input" "$@" \
    >"$work/trace" 2>"$work/out" || fail "exit $?: $(tail -20 "$work/out")"
  grep -E "info: (trial: (request 13|court battle ->)|theory arming \(chapter 6\): (won|lost|time over|question))" \
    "$work/out" | sed 's/^q7: info: //' >"$work/steps"
  grep -oE "LOC [0-9]+" "$work/trace" >"$work/markers"
  ! grep -E "error: " "$work/out" >"$work/errors" || fail "errors reported: $(cat "$work/errors")"
}

expect_steps() {
  printf '%s\n' "$@" | diff - "$work/steps" >"$work/diff" ||
    fail "$what: the steps differ: $(cat "$work/diff")"
}

expect_markers() {
  printf '%s\n' "$@" | diff - "$work/markers" >"$work/diff" ||
    fail "$what: the story's markers differ: $(cat "$work/diff")"
}

case "$which" in
won)
  what="won by presses"
  input="$here/chain_battle_won_input.txt"
  play "$input" --gpu null
  expect_steps "trial: request 13 (court battle)" \
    "theory arming (chapter 6): question of section 0 asked, answers on buttons 1 2 0 3" \
    "theory arming (chapter 6): question of section 1 asked, answers on buttons 0 2 1 3" \
    "theory arming (chapter 6): question of section 2 asked, answers on buttons 2 1 3 0" \
    "theory arming (chapter 6): question of section 3 asked, answers on buttons 0 2 3 1" \
    "theory arming (chapter 6): won" "trial: court battle -> 0"
  # The line before the play, then the won branch.
  expect_markers "LOC 1" "LOC 2"
  judged="$(grep -c "info: theory arming: note [0-9]* judged, result 1$" "$work/out")"
  [ "$judged" = 12 ] || fail "$judged notes judged CRITICAL, 12 expected: $(grep judged "$work/out")"
  for pick in 0 1 2 3; do
    count="$(grep -c "info: theory arming: answer $((pick + 1)) picked as pick $pick$" "$work/out")"
    [ "$count" = 4 ] || fail "answer $((pick + 1)) was pick $pick in $count questions of 4"
  done
  echo "chapter 6's battle won by presses: ok"

  # Paced, as stage_quay_lit.sh's: the lit courtroom is a heavy picture on a
  # software GPU, and in lock step every one of the 627 logic frames up to
  # the picture is drawn (some 370 s of CPU), where a paced window skips the
  # frames it falls behind on (a quarter of them drawn on two cores). The
  # battle counts its notes by logic frames and every press is keyed on the
  # note's impact, so the play is the same; the screenshot holds the logic
  # thread at its frame until the screen shows it, and what a lagging window
  # moves (his idle pose, the gauges' rows) is outside the compared parts.
  e2e_pacing=""
  play "$input" --gpu vulkan --screenshot-on "theory arming: note 5 at its impact" --screenshot-after 20 \
    --screenshot "$work/battle.png"
  grep -q "screenshot on \"theory arming: note 5 at its impact\": taken" "$work/out" ||
    fail "no picture in section 1: $(grep -E 'theory arming|screenshot' "$work/out")"
  # Below the time display, whose thousandths jitter at random, and the rows
  # of the gauges' pieces above y 300, which slide with the logic frame the
  # picture happens to show on a loaded machine, the courtroom left and right
  # of the opponent with the chains, steady once held: his idle pose (and its
  # shadow) follows the window frames since the stage loaded, which a loaded
  # machine moves, so the column he and his shadow stand in (x 850-1180) is
  # not compared.
  for side in "left 0 300 850 780" "right 1180 300 740 780"; do
    set -- $side
    golden="$here/expected/chain_battle_section1_$1.png"
    "$png_compare" "$work/battle.png" "$golden" 12 "$2" "$3" "$4" "$5" >"$work/check" 2>&1 ||
      fail "the battle's screen ($1 of the opponent) differs from the golden: $(cat "$work/check")"
  done
  echo "chapter 6's battle on the screen: ok"
  ;;
lost)
  what="lost when idle"
  play "$here/chain_battle_idle_input.txt" --gpu null
  expect_steps "trial: request 13 (court battle)" "theory arming (chapter 6): lost" "trial: court battle -> 1"
  expect_markers "LOC 1" "LOC 3"
  echo "chapter 6's battle lost when idle: ok"

  what="lost on time"
  play "$here/chain_battle_timeout_input.txt" --gpu null
  grep -v "question of section 0 asked" "$work/steps" >"$work/steps_left"
  mv "$work/steps_left" "$work/steps"
  expect_steps "trial: request 13 (court battle)" "theory arming (chapter 6): time over" \
    "theory arming (chapter 6): lost" "trial: court battle -> ChkTimeOut"
  expect_markers "LOC 1" "LOC 3"
  grep -q "question of section 0 asked" "$work/out" || fail "no question was asked before the time ran out"
  echo "chapter 6's battle lost on time: ok"
  ;;
*)
  fail "which run: won or lost, not \"$which\""
  ;;
esac
