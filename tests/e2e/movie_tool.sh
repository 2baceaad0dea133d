#!/usr/bin/env bash
# q7tool movie info and frame over the test movie that the sample game's build
# makes (make_movie bars): its stream as the game reads it, and frame 0 through
# the byte stream, the decoder, the band conversion and the movie shaders on
# Vulkan (lavapipe) within 12 levels of its eight 75 % bars. The null GPU runs
# the same path. Failures are one line and a non-zero status. Exit 77
# (skipped) when no Vulkan device starts, after the checks that need none.
q7tool="$1"
make_movie="$2"
png_check="$3"
. "$(dirname "$0")/script_common.sh"

expect_failure() {
  local what="$1" text="$2"
  shift 2
  "$q7tool" movie "$@" >"$work/out" 2>"$work/err" && fail "$what: succeeded"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "$what: the message lacks \"$text\": $(cat "$work/err")"
  echo "$what: ok"
}

"$make_movie" bars "$work/movie_90.mp4" || fail "make_movie bars"
head -c 3000 /dev/urandom >"$work/noise.mp4"

"$q7tool" movie info "$work/movie_90.mp4" >"$work/info" || fail "movie info"
for line in "frame 640 x 360" "visible 640 x 360" "rate 30/1 " "a new frame every 2 ticks" "duration 2.967 s"; do
  grep -qF -- "$line" "$work/info" || fail "movie info lacks \"$line\": $(cat "$work/info")"
done
echo "info: ok"

"$q7tool" movie frame "$work/movie_90.mp4" 0 "$work/null.png" --gpu null || fail "frame 0 on the null GPU"
"$png_check" "$work/null.png" 640 360 0 0 0 0 || fail "the null GPU's picture is not the cleared target"

expect_failure "a missing file" "cannot be opened" info "$work/none.mp4"
expect_failure "a file of noise" "noise.mp4" info "$work/noise.mp4"
expect_failure "a frame past the end" "has 90 frames; there is no frame 90" frame "$work/movie_90.mp4" 90 "$work/x.png" --gpu null
expect_failure "a frame number that is none" "is not a number" frame "$work/movie_90.mp4" two "$work/x.png" --gpu null

if ! "$q7tool" movie frame "$work/movie_90.mp4" 0 "$work/frame0.png" --gpu vulkan 2>"$work/err"; then
  grep -q "could not start" "$work/err" && { echo "skipped: $(cat "$work/err")"; exit 77; }
  fail "frame 0 on Vulkan: $(cat "$work/err")"
fi
# The middle of each bar, top to bottom of the bars' three quarters.
bars=("191 191 191" "191 191 0" "0 191 191" "0 191 0" "191 0 191" "191 0 0" "0 0 191" "0 0 0")
for i in "${!bars[@]}"; do
  x=$((i * 80 + 40))
  for y in 20 135 250; do
    read -r r g b <<<"${bars[$i]}"
    "$png_check" "$work/frame0.png" 640 360 "$r" "$g" "$b" 255 "$x" "$y" 12 || fail "bar $i at ($x, $y)"
  done
done
echo "frame 0: ok"
# The square has moved by the middle of the movie.
"$q7tool" movie frame "$work/movie_90.mp4" 45 "$work/frame45.png" --gpu vulkan || fail "frame 45"
"$png_check" "$work/frame45.png" 640 360 255 255 255 255 320 315 12 || fail "the square at frame 45"
"$png_check" "$work/frame0.png" 640 360 26 26 26 255 320 315 12 || fail "no square at frame 0's middle"
echo "frame 45: ok"
