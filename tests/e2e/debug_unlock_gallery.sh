#!/usr/bin/env bash
# The debug title on the sample game ("--mode 15 --debug-menu-level 1"),
# driven by scripted input that waits for what it reports: past its missing
# flash, its product entry's new game with everything unlocked, to the title,
# the extras and the movie gallery, where the test movie is picked from the
# list and played to its end, and back to the extras.
q7="$1"
data_dir="$2"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

run_sample_game 300 --gpu null --frames 3000 --mode 15 --debug-menu-level 1 \
  --input "$here/debug_unlock_gallery_input.txt" >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
expected=(
  "debug title: panel 0 shown"
  "debug title: panel 1 shown"
  "debug title: panel 1, cursor on row 1"
  "debug title: panel 1, cursor on row 2"
  "debug title: panel 3 shown"
  "debug title: panel 3, cursor on row 1"
  "debug title: new game, everything unlocked"
  "mode 15 (debug title) -> 1 (title)"
  "mode 1 (title) -> 2 (extras)"
  "mode 2 (extras) -> 9 (movie gallery)"
  "movie gallery: cursor on OPENING"
  "movie gallery: cursor on MOVIE_90"
  "movie gallery: MOVIE_90 (file movie/movie_90.mp4)"
  "movie gallery: playing"
  "movie gallery: back to the list"
  "mode 9 (movie gallery) -> 2 (extras)"
)
grep -E "info: (debug title: |movie gallery: |mode [0-9]+ \((debug title|title|extras|movie gallery)\))" "$work/out" |
  sed 's/^q7: info: //' >"$work/lines"
printf '%s\n' "${expected[@]}" | diff - "$work/lines" >"$work/diff" || fail "the steps differ: $(cat "$work/diff")"
echo "debug title, everything unlocked, movie gallery: ok"
