#!/usr/bin/env bash
# The argument battle's final question on the GPU (lavapipe on a machine
# without one): stage 1 from the debug title played as in
# debug_theory_stage1_won.sh, pictured 60 frames after the second fragment
# is picked. Below the time display (whose thousandths jitter at random) the
# screen, but for the growing question's line, is compared with the kept golden (expected/theory_stage1_question.png;
# Q7_UPDATE_GOLDEN=1 writes it anew, to be looked at before it is committed):
# the four panels round the lower half with their fragments, the first two
# lit, the question ahead and the sentence of the two picks below it in their
# buttons' colours.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

input="$here/debug_theory_stage1_question_input.txt"
# Paced, as chain_battle.sh's picture run: in lock step every one of the
# battle's 850 logic frames up to the picture is drawn on the software GPU,
# where a paced window skips the frames it falls behind on. The notes come by
# logic frames and every press is keyed on a report, so the play is the same,
# and the screenshot holds the logic thread at its frame until the screen
# shows it.
e2e_pacing=""
run_sample_game 300 --gpu vulkan --frames 6000 --mode 15 --debug-menu-level 1 --input "$input" \
  --screenshot-on "theory arming: answer 2 picked as pick 1" --screenshot-after 60 --screenshot "$work/question.png" \
  >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
grep -q "screenshot on \"theory arming: answer 2 picked as pick 1\": taken" "$work/out" ||
  fail "no picture at the final question: $(grep -E 'theory arming|screenshot' "$work/out")"
golden="$here/expected/theory_stage1_question.png"
if [ "${Q7_UPDATE_GOLDEN:-0}" != 0 ]; then
  "$png_compare" "$work/question.png" "$golden" 12 0 160 1920 920 >"$work/check" 2>&1 ||
    fail "the golden was not written: $(cat "$work/check")"
else
  # The question grows a little every frame while it waits for its answer
  # (about a pixel a frame across its width), and a picture may be taken a
  # frame or two from the golden's: the band of its line (500-600, between x
  # 480 and 1440) is left out; the rest is compared whole. Each piece is cut
  # from the picture and from the golden (which starts at y 160).
  for piece in "0 160 1920 340" "0 500 480 100" "1440 500 480 100" "0 600 1920 480"; do
    read -r x y w h <<<"$piece"
    Q7_UPDATE_GOLDEN=1 "$png_compare" "$work/question.png" "$work/shot_piece.png" 0 "$x" "$y" "$w" "$h" \
      >"$work/check" 2>&1 &&
      Q7_UPDATE_GOLDEN=1 "$png_compare" "$golden" "$work/golden_piece.png" 0 "$x" "$((y - 160))" "$w" "$h" \
        >>"$work/check" 2>&1 || fail "cutting $piece: $(cat "$work/check")"
    "$png_compare" "$work/shot_piece.png" "$work/golden_piece.png" 12 >"$work/check" 2>&1 ||
      fail "the final question's screen differs from the golden in $piece: $(cat "$work/check")"
  done
fi
echo "the final question's screen: ok"
