#!/usr/bin/env bash
# The argument battle's stage 1 from the debug title ("--mode 15
# --debug-menu-level 1") on the sample game, played by a player who never
# presses: its packages (the corridor, the fonts) load, the battle is lost on
# the voice gauge and the debug title's stage menu comes back.
#
# Then the same idle play on the GPU (lavapipe on a machine without one),
# pictured when the third note has passed unpressed: the battle's screen is
# drawn, not a cleared or half-drawn frame: the gauges' band and the
# corridor's far end each hold many colours. (An idle run's gauges fall from
# note to note, so the picture is held to no golden.)
q7="$1"
data_dir="$2"
png_check="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

run_sample_game 300 --gpu null --frames 4000 --mode 15 --debug-menu-level 1 \
  --input "$here/debug_theory_stage1_input.txt" >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
expected=(
  "debug title: minigame 4 row 0 stage theory_stage1"
  "theory arming: lost"
  "debug title: panel 4 shown"
)
grep -E "info: (debug title: minigame|theory arming: (won|lost)|debug title: panel 4 shown)" "$work/out" |
  sed 's/^q7: info: //' | sed -n '2,$p' >"$work/lines"
printf '%s\n' "${expected[@]}" | diff - "$work/lines" >"$work/diff" ||
  fail "the steps differ: $(cat "$work/diff"); the run's last lines: $(grep -v 'info: input: frame' "$work/out" | tail -30)"
! grep -E "package .* was not found|theory arming: .*failed" "$work/out" >"$work/missing" ||
  fail "the battle's packages: $(cat "$work/missing")"
# The notes are reported as they spawn and as they pass unpressed (judged missed).
grep -q "info: theory arming: note 1 spawned, kind " "$work/out" || fail "no note reported as spawned"
grep -q "info: theory arming: note 1 judged, result " "$work/out" || fail "no note reported as judged"
# Every file the battle's screen objects load is in the sample game (the debug
# title's own flash is not: its test covers that).
! grep -E "does not exist" "$work/out" | grep -v '"flash/title/dbg_title.ktc"' >"$work/absent" ||
  fail "files the battle loads: $(cat "$work/absent")"
echo "debug title, argument battle stage 1 lost when idle: ok"

# Paced (as debug_theory_stage1_question.sh's run, which says why): a paced
# window skips the battle's frames it falls behind on.
e2e_pacing=""
run_sample_game 300 --gpu vulkan --frames 4000 --mode 15 --debug-menu-level 1 \
  --input "$here/debug_theory_stage1_input.txt" --screenshot-on "theory arming: note 3 judged" \
  --screenshot "$work/idle.png" >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
grep -q "screenshot on \"theory arming: note 3 judged\": taken" "$work/out" ||
  fail "no picture after the third note: $(grep -E 'theory arming|screenshot' "$work/out")"
# The gauges (tension, voice, concentration) across the top, and the
# corridor's far end in the middle; a frame of one clear colour has one.
for piece in "gauges 200 0 80 1920 240" "corridor 50 740 380 440 320"; do
  read -r what least x y w h <<<"$piece"
  "$png_check" "$work/idle.png" 1920 1080 --colours "$least" "$x" "$y" "$w" "$h" >"$work/check" 2>&1 ||
    fail "the idle battle's $what: $(cat "$work/check")"
done
echo "the idle battle's screen: ok"
