#!/usr/bin/env bash
# The close of chapter 1's trial ("--script chap1/trial_spot_vote") on the
# sample game's data, played by scripted input that waits on the reported
# events (trial_spot_vote_input.txt): the player points at the study's
# window (spot 9, wrong: asked again from there), then at the desk (spot 2,
# right), then votes for the student in cell 1 and leaves the tally. Then
# q7tool spot probe reads the study's mask: the chest, window and desk are
# spots 1, 9 and 2 (the desk's colour (5, 250, 3) and the window's
# (0, 145, 250) only near the table's), the rug's (0, 150, 240) no spot, and
# the picture's right edge x = 1632 is outside. On the GPU, the picture of
# the selection with the cursor on the desk is the kept golden (inside the
# picture's frame: behind its rounded corners the courtroom's characters
# idle; trial_spot_vote_shot_input.txt), taken 30 logic frames after the cursor
# locked on the desk: the cursor has stopped and its colour has turned from
# white to the locked yellow by then (at the lock itself a loaded machine
# showed a frame or two later than a quiet one, mid-fade). The vote's page
# stands on the podium in the courtroom, seen through the courtroom camera
# that the story aims at it (ptnCourtVote): its picture with the cursor on
# cell 1 (trial_vote_shot_input.txt, 30 logic frames after the move) is the
# kept golden trial_vote_select.png, taken from the top edge down: the spot
# selection's clock (top middle) has gone by then, even when its package was
# still loading as the selection closed. The tally's page is the kept golden
# trial_tally.png (below).
q7="$1"
data_dir="$2"
q7tool="$3"
png_compare="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu null --frames 8000 --script chap1/trial_spot_vote \
  --input "$here/trial_spot_vote_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "trial: spot select -> 9" "trial: spot select -> 2" "vote: cell 1 voted" "trial: vote -> 0" \
  "vote: tally, winner cell 12" "vote: tally closed"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "spot select\|vote\|trial:" "$work/err" | tail -20)"
done
grep -q "ChkTimeOut" "$work/err" && fail "the time ran out: $(grep "trial:" "$work/err")"
for command in "LOC 4" "MOD modSpot SpotRestart 0 0" "LOC 3" "MOD modSpot SpotEnd 0 0" "MOD modVote Chapter1 2 -1" \
  "LOC 9" "END"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep "error: \|warning: " "$work/err" >"$work/errors" && fail "errors were reported: $(cat "$work/errors")"

# The mask as the tool reads it.
"$q7tool" cpk unpack "$data_dir/partition_data_win.cpk" "$work/unpacked" >/dev/null || fail "unpack"
"$q7tool" spot probe "$work/unpacked/minigame/spot_select/spot_001_sel.KTC" 512,652 960,359 1380,680 960,806 \
  1632,680 1631,680 >"$work/probe" || fail "spot probe: $(cat "$work/probe")"
expected="512,652 spot 1
960,359 spot 9
1380,680 spot 2
960,806 spot 0
1632,680 spot 0
1631,680 spot 0"
[ "$(cat "$work/probe")" = "$expected" ] || fail "spot probe: $(cat "$work/probe")"
"$q7tool" spot probe "$work/unpacked/minigame/spot_select/spot_001_sel.KTC" 1,2,3 >/dev/null 2>&1 &&
  fail "spot probe took a point of three numbers"
"$q7tool" spot probe "$work/unpacked/minigame/spot_select/bgd_001.KTC" 1,1 >/dev/null ||
  fail "spot probe refused a 480 x 272 picture"

run_sample_game 300 --gpu vulkan --still-stages --frames 3000 --script chap1/trial_spot_vote \
  --input "$here/trial_spot_vote_shot_input.txt" --screenshot "$work/spot.png" \
  --screenshot-on "spot select: cursor on spot 2" --screenshot-after 30 >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -20 "$work/err")"
"$png_compare" "$work/spot.png" "$here/expected/trial_spot_select.png" 12 284 159 1352 768 >"$work/check" 2>&1 ||
  fail "the spot selection's picture differs from the golden: $(cat "$work/check")"
run_sample_game 300 --gpu vulkan --still-stages --frames 3000 --script chap1/trial_spot_vote \
  --input "$here/trial_vote_shot_input.txt" --screenshot "$work/vote.png" \
  --screenshot-on "vote: cursor on cell 1" --screenshot-after 30 >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -20 "$work/err")"
"$png_compare" "$work/vote.png" "$here/expected/trial_vote_select.png" 12 200 0 1380 960 >"$work/check" 2>&1 ||
  fail "the vote's picture differs from the golden: $(cat "$work/check")"
# The tally's page hangs high on the courtroom's far wall, seen level through
# the camera the story aims at it (ptnCourtTally): its picture 60 logic
# frames after the tally names its winner (trial_tally_shot_input.txt: the
# bars have come in and the chosen student's bar has turned gold; the
# winner's portrait and name plate show beside the bars, under the page's
# frame, which borders the page and leaves its middle open) is the kept
# golden trial_tally.png, from the top edge down (no clock). Both pages'
# pictures stop short of the trial's panel at the right (x 1580 on), which
# comes in once its package has loaded, on its own time.
run_sample_game 300 --gpu vulkan --still-stages --frames 3000 --script chap1/trial_spot_vote \
  --input "$here/trial_tally_shot_input.txt" --screenshot "$work/tally.png" \
  --screenshot-on "vote: tally, winner cell 12" --screenshot-after 60 >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -20 "$work/err")"
"$png_compare" "$work/tally.png" "$here/expected/trial_tally.png" 12 60 0 1520 1035 >"$work/check" 2>&1 ||
  fail "the tally's picture differs from the golden: $(cat "$work/check")"
echo "spot selection, vote and tally played, the mask probed, the pictures compared: ok"
