#!/usr/bin/env bash
# The captioned story movie on the sample game, headless on Vulkan: the
# script gallery/movie_03 plays movie/movie_03_US.mp4 (a still slate, 24
# seconds), and the picture is taken on the first frame drawn after the second
# caption line (text table 48, line 1) is reported on screen, which ends the
# run: the log names the lines shown so far, and the frame's bottom, with the
# line drawn white over the picture, is the kept golden. However long the
# loads before the movie take, the picture is the line's.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

run_sample_game 300 --gpu vulkan --frames 3000 --script gallery/movie_03 --screenshot "$work/caption.png" \
  --screenshot-on "movie 3: caption line 1 on screen" >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
grep -E 'warning|error:' "$work/out" >"$work/errors" && fail "warnings: $(cat "$work/errors")"
grep -qF 'screenshot on "movie 3: caption line 1 on screen": taken' "$work/out" ||
  fail "the picture was not taken on the second line: $(tail -n 20 "$work/out")"
expected=(
  "movie 3: caption line 0 of text table 48 shown"
  "movie 3: caption line 0 gone"
  "movie 3: caption line 1 of text table 48 shown"
)
grep -F "info: movie 3: caption" "$work/out" | sed 's/^q7: info: //' >"$work/lines"
diff <(printf '%s\n' "${expected[@]}") "$work/lines" >"$work/diff" ||
  fail "the captions did not come in order, or the run went past the second line: $(cat "$work/diff")"
"$png_compare" "$work/caption.png" "$here/expected/movie_caption_line.png" 12 0 860 1920 220 >"$work/check" 2>&1 ||
  fail "the caption line over the movie differs from the golden: $(cat "$work/check")"
echo "caption line over the movie: ok"

# An event that never comes takes no picture and fails the run.
rm -f "$work/none.png"
status=0
run_sample_game 120 --gpu null --frames 200 --script gallery/movie_03 --screenshot "$work/none.png" \
  --screenshot-on "no such event" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "an event never reported: exit status $status, expected 1: $(tail -n 5 "$work/out")"
grep -qF 'no reported event contained "no such event"; no screenshot taken' "$work/out" ||
  fail "an event never reported: the message is missing: $(tail -n 5 "$work/out")"
[ ! -e "$work/none.png" ] || fail "an event never reported: a picture was written"
echo "an event never reported: ok"
