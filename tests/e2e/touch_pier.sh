#!/usr/bin/env bash
# The touch filter on the GPU: chap1/touch_pier (the pier, whose setting
# table switches the filter on: the hatching of touch_00.srd, turned a
# little) against chap1/touch_harbour (the same quay's models from the same
# start point, no filter), both unlit (--no-light-pass) and taken 90 logic
# frames after free exploration begins (the fade-in over). The floor
# and crates at the left: under the filter the stage is only darkened, in
# hatching (neither untouched nor dark all over), and the filtered picture
# is the kept golden.
q7="$1"
data_dir="$2"
png_compare="$3"
png_darker="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

shot() {  # SCRIPT PNG
  run_sample_game 300 --gpu vulkan --frames 3000 --script "chap1/$1" --trace-script --no-light-pass \
    --screenshot-on "chap1/$1 0024 MOD" --screenshot-after 90 --screenshot "$work/$2" >"$work/$1.out" 2>&1 ||
    fail "$1: exit $?: $(tail -40 "$work/$1.out")"
  grep -qE "info: stage model: [0-9]+ meshes" "$work/$1.out" || fail "$1: no stage model: $(grep -i stage "$work/$1.out")"
  grep -E 'error:' "$work/$1.out" >"$work/errors" && fail "$1: errors: $(cat "$work/errors")"
  [ -f "$work/$2" ] || fail "$1: no picture: $(tail -20 "$work/$1.out")"
}
shot touch_pier pier.png
shot touch_harbour harbour.png

"$png_darker" "$work/pier.png" "$work/harbour.png" 0 380 430 320 24 >"$work/darker" 2>&1 ||
  fail "the pier's stage is not the harbour's under a hatching: $(cat "$work/darker")"
"$png_compare" "$work/pier.png" "$here/expected/touch_pier_hatching.png" 12 0 380 430 320 >"$work/check" 2>&1 ||
  fail "the hatched quay differs from the golden: $(cat "$work/check")"
echo "the pier's stage under the touch filter's hatching: ok ($(cat "$work/darker"))"
