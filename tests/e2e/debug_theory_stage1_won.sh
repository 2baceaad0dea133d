#!/usr/bin/env bash
# The argument battle's stage 1 from the debug title ("--mode 15
# --debug-menu-level 1") on the sample game, won by a scripted player: every
# note is pressed with its button on the frame of its impact (the input waits
# on "theory arming: note N at its impact"), both sections break, and the final
# question's fragments are picked in their right order (the input knows where
# they lie from the report "question asked, answers on buttons ..."; the
# battle's own numbers start from the scripted run's fixed seed, so the notes'
# buttons and the arrangement are the same every run). The battle is won and
# the debug title's stage menu comes back.
#
# Then the same play on the GPU (lavapipe on a machine without one), stopped
# 34 logic frames after the fifth note came, growing at its point some 25
# frames before its impact (at the impact itself the press already shatters
# it, and a screen that lags the story shows the fragments): the battle's
# screen below the time display (the hall, the gauges, the opponent, the
# fifth note at its point with its word) is compared with the kept golden
# (expected/theory_stage1_battle.png; Q7_UPDATE_GOLDEN=1 writes it anew, to be
# looked at before it is committed).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

input="$here/debug_theory_stage1_won_input.txt"
run_sample_game 300 --gpu null --frames 6000 --mode 15 --debug-menu-level 1 --input "$input" \
  >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
expected=(
  "debug title: minigame 4 row 0 stage theory_stage1"
  "theory arming: won"
  "debug title: panel 4 shown"
)
grep -E "info: (debug title: minigame|theory arming: (won|lost)|debug title: panel 4 shown)" "$work/out" |
  sed 's/^q7: info: //' | sed -n '2,$p' >"$work/lines"
printf '%s\n' "${expected[@]}" | diff - "$work/lines" >"$work/diff" ||
  fail "the steps differ: $(cat "$work/diff"); judged: $(grep -E 'judged|question|picked' "$work/out")"
# Six CRITICALs (three a section) and nothing missed; the four picks in order.
judged="$(grep -c "info: theory arming: note [0-9]* judged, result 1$" "$work/out")"
[ "$judged" = 6 ] || fail "$judged notes judged CRITICAL, 6 expected: $(grep judged "$work/out")"
! grep -E "info: theory arming: note [0-9]* judged, result [^1]" "$work/out" >"$work/missed" ||
  fail "notes not judged CRITICAL: $(cat "$work/missed")"
for pick in 0 1 2 3; do
  grep -q "info: theory arming: answer $((pick + 1)) picked as pick $pick$" "$work/out" ||
    fail "answer $((pick + 1)) was not pick $pick: $(grep -E 'question|picked' "$work/out")"
done
echo "debug title, argument battle stage 1 won by presses: ok"

# Paced (as debug_theory_stage1_question.sh's run, which says why): a paced
# window skips the battle's frames it falls behind on.
e2e_pacing=""
run_sample_game 300 --gpu vulkan --frames 6000 --mode 15 --debug-menu-level 1 --input "$input" \
  --screenshot-on "theory arming: note 5 spawned" --screenshot-after 34 --screenshot "$work/battle.png" \
  >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
grep -q "screenshot on \"theory arming: note 5 spawned\": taken" "$work/out" ||
  fail "no picture at the fifth note: $(grep -E 'theory arming|screenshot' "$work/out")"
# Below the time display, whose thousandths jitter at random.
golden="$here/expected/theory_stage1_battle.png"
if [ "${Q7_UPDATE_GOLDEN:-0}" != 0 ]; then
  "$png_compare" "$work/battle.png" "$golden" 12 0 160 1920 920 >"$work/check" 2>&1 ||
    fail "the golden was not written: $(cat "$work/check")"
else
  # The fifth note (its face around its point at 400 x 300) grows from frame
  # to frame, and a loaded machine's screen may show a moment up to about 25
  # logic frames later: from its 26th frame to its impact the face covers
  # 370-430 x 270-330 and the note with its rim stays inside 280-520 x
  # 240-360, so that band is left out and the face compared inside it; its word, growing with it across the point (about
  # 290-510 x 275-320), is left out with the band; the rest compared whole.
  # Each piece is cut from the picture and from the golden (which starts at y 160).
  for piece in "0 160 1920 80" "0 240 280 120" "520 240 1400 120" "0 360 1920 720" "370 270 60 60"; do
    read -r x y w h <<<"$piece"
    Q7_UPDATE_GOLDEN=1 "$png_compare" "$work/battle.png" "$work/shot_piece.png" 0 "$x" "$y" "$w" "$h" >"$work/check" 2>&1 &&
      Q7_UPDATE_GOLDEN=1 "$png_compare" "$golden" "$work/golden_piece.png" 0 "$x" "$((y - 160))" "$w" "$h" \
        >>"$work/check" 2>&1 || fail "cutting $piece: $(cat "$work/check")"
    "$png_compare" "$work/shot_piece.png" "$work/golden_piece.png" 12 >"$work/check" 2>&1 ||
      fail "the battle's screen differs from the golden in $piece: $(cat "$work/check")"
  done
fi
echo "the battle's screen: ok"
