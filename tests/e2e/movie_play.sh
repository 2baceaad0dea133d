#!/usr/bin/env bash
# The story's movie command on the sample game, headless on Vulkan: the
# script gallery/movie_90 plays the test movie from the data archive through
# FFmpeg, every one of its 90 frames, with its soundtrack cue (the sound
# output is not silent); then the story ends, and the run with it, on the
# mode change to the title however long the loads took (the picture taken
# there is not looked at: q7tool_movie checks the movie's pictures).
q7="$1"
data_dir="$2"
wav_check="$3"
. "$(dirname "$0")/script_common.sh"
use_sample_game

run_sample_game 300 --frames 20000 --script gallery/movie_90 --audio-out "$work/sound.wav" \
  --screenshot "$work/end.png" --screenshot-on "(story) -> 1 (title)" >"$work/out" 2>&1 ||
  fail "exit $?: $(cat "$work/out")"
grep -q 'warning: movie' "$work/out" && fail "movie warnings: $(grep 'warning: movie' "$work/out")"
for line in "movie movie/movie_90.mp4: 640 x 360 (640 x 360 shown), 30.000 frames a second" \
  "movie movie/movie_90.mp4: ended after 90 frames" 'run of "gallery/movie_90" ended'; do
  grep -qF "$line" "$work/out" || fail "no line \"$line\": $(grep -i movie "$work/out")"
done
"$wav_check" "$work/sound.wav" 1 0.02 || fail "the soundtrack is silent"
echo "ok"
