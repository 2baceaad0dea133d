#!/usr/bin/env bash
# The captioned story movie on the sample game, headless on Vulkan: the
# script gallery/movie_03 plays movie/movie_03_US.mp4 (a still slate, 24
# seconds), and the run is cut 600 frames in, while its second caption line
# (text table 48, line 1) shows: the log names the lines shown so far, and the
# frame's bottom, with the line drawn white over the picture, is the kept
# golden. (The caption clock runs with the logic frames from the movie's
# start; the line shows for 88 of them, so the loads before it may vary.)
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

run_sample_game 300 --gpu vulkan --frames 600 --script gallery/movie_03 --screenshot "$work/caption.png" \
  >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
grep -E 'warning|error:' "$work/out" >"$work/errors" && fail "warnings: $(cat "$work/errors")"
expected=(
  "movie 3: caption line 0 of text table 48 shown"
  "movie 3: caption line 0 gone"
  "movie 3: caption line 1 of text table 48 shown"
)
grep -F "movie 3: caption" "$work/out" | sed 's/^q7: info: //' >"$work/lines"
head -n 3 "$work/lines" | diff <(printf '%s\n' "${expected[@]}") - >"$work/diff" ||
  fail "the captions did not come in order: $(cat "$work/diff")"
# The frame is taken at a frame count, and how many frames the loads before
# the movie take depends on the machine's load: the picture is compared only
# when the run ended while the second line showed.
if [ "$(wc -l <"$work/lines")" -eq 3 ]; then
  "$png_compare" "$work/caption.png" "$here/expected/movie_caption_line.png" 12 0 860 1920 220 >"$work/check" 2>&1 ||
    fail "the caption line over the movie differs from the golden: $(cat "$work/check")"
  echo "caption line over the movie: ok"
else
  echo "captions in order; the run ended past the second line ($(tail -n 1 "$work/lines")), picture not compared"
fi
