#!/usr/bin/env bash
# Chapter 1's class trial straight at its rebuttal showdown ("--script
# chap1/trial_rebuttal") on the GPU: 30 frames after Talvi's third statement
# flies, the sword cylinder's sheath case stands at the screen's right (its
# ring of marks round the dark disc), and the chosen sword lies at the lower
# left (its sheath, its name on it, its hilt past the time panel), each
# against its kept golden. Q7_UPDATE_GOLDEN=1 writes the goldens anew (look
# at them first). No view look it asks for is missing.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

event="trial runner: rebuttal statement 2 flies"
run_sample_game 600 --gpu vulkan --still-stages --frames 3200 --script chap1/trial_rebuttal \
  --trace-script --screenshot "$work/rebuttal.png" --screenshot-on "$event" --screenshot-after 30 \
  >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -40 "$work/err")"
grep -qF "screenshot on \"$event\": taken" "$work/err" ||
  fail "the picture was not taken in the rebuttal: $(grep "trial" "$work/err" | tail -20)"
missing="$(sed -n '/trial: request 2 (rebuttal)/,$p' "$work/err" | grep "does not exist")"
[ -z "$missing" ] || fail "the rebuttal loads what the sample lacks: $missing"
# The views' looks (the rebuttal's two and the courtroom's depth of field) are in the sample.
looks="$(grep -E 'no "[^"]*\.ppp"' "$work/err")"
[ -z "$looks" ] || fail "a view look the sample lacks: $looks"
"$png_compare" "$work/rebuttal.png" "$here/expected/trial_rebuttal_case.png" 12 1440 300 460 480 >"$work/check" 2>&1 ||
  fail "the sheath case differs from the golden: $(cat "$work/check")"
# The sword's plate and name; the blade's end and the glow behind it (x 400
# on) take a phase a loaded machine moves.
"$png_compare" "$work/rebuttal.png" "$here/expected/trial_rebuttal_sword.png" 12 0 880 400 180 >"$work/check" 2>&1 ||
  fail "the chosen sword differs from the golden: $(cat "$work/check")"
echo "the rebuttal's sheath case and sword on the GPU: ok"
