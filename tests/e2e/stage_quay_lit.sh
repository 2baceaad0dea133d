#!/usr/bin/env bash
# The prologue's quay lit, headless on Vulkan: the stage package's lights
# (a cool ambient, the low sun, the lamp post's bulb) laid over the stage and
# its two speakers after the opaque pass, the sun's shadows from the
# speakers, the lamp post and the crates in its two cascades. The picture on
# Veska's first line (90 logic frames after her voice starts) against the
# same moment of a run with --no-light-pass: the floor, the speakers and their
# shadows differ. Two parts that do not move with the speakers' idle are the
# kept goldens (Q7_UPDATE_GOLDEN=1 writes them anew, to be looked at before
# they are kept): the crates, their tops in the sun and the upper crate's
# shadow on the lower ones (expected/stage_quay_lit_crates.png), and the lamp
# post's foot with the first stretch of its shadow falling towards the
# camera's left in the lamp's pool (expected/stage_quay_lit_lamp.png; the far
# end of that shadow is the turning sign's, left out).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

shoot() {
  run_sample_game 300 --gpu vulkan --frames 3000 --script chap0/prologue_top --screenshot "$work/$1.png" \
    --screenshot-on "VOI V_VESKA_000" --screenshot-after 90 "${@:2}" >"$work/$1.out" 2>&1 ||
    fail "$1: exit $?: $(cat "$work/$1.out")"
  grep -qF "info: stage model: 9 meshes" "$work/$1.out" || fail "$1: no stage model: $(grep -i stage "$work/$1.out")"
  grep -E 'error:' "$work/$1.out" >"$work/errors" && fail "$1: errors: $(cat "$work/errors")"
  [ -s "$work/$1.png" ] || fail "$1: no picture"
}
shoot lit
shoot unlit --no-light-pass
region="660 560 800 200"
if env -u Q7_UPDATE_GOLDEN "$png_compare" "$work/lit.png" "$work/unlit.png" 12 $region >"$work/same" 2>&1; then
  fail "the lit quay looks like the unlit one"
fi
"$png_compare" "$work/lit.png" "$here/expected/stage_quay_lit_crates.png" 12 0 380 430 320 >"$work/check" 2>&1 ||
  fail "the lit crates differ from the golden: $(cat "$work/check")"
"$png_compare" "$work/lit.png" "$here/expected/stage_quay_lit_lamp.png" 12 1310 560 150 45 >"$work/check" 2>&1 ||
  fail "the lamp post's shadow differs from the golden: $(cat "$work/check")"
echo "the quay lit, its shadows cast: ok"
