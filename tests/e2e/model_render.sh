#!/usr/bin/env bash
# q7tool model render draws a model through the engine into a PNG: the lamp
# post at the default camera (its bounds framed, the background's colour in
# the corner and the model in the picture), at a camera and size of its own
# with the animation played to a frame, and on the null GPU; bad input is
# refused with one line on standard error, a non-zero status and no picture.
q7tool="$1"
png_check="$2"
. "$(dirname "$0")/script_common.sh"
desc="$(dirname "$0")/model_lamp_post.desc"

"$q7tool" model build "$desc" "$work/lamp.srd" || fail "model build"
"$q7tool" model render "$work/lamp.srd" "$work/lamp.png" 2>"$work/err" || fail "model render: $(cat "$work/err")"
"$png_check" "$work/lamp.png" 256 256 20 30 60 255 0 0 2 >/dev/null || fail "the corner is not the background"
"$png_check" "$work/lamp.png" 256 256 20 30 60 255 >/dev/null && fail "the picture is the background alone"
"$q7tool" model render "$work/lamp.srd" "$work/small.png" --size 64x48 --camera 0,2,-6,0,1,0 --frame 15 \
  2>"$work/err" || fail "model render with a camera: $(cat "$work/err")"
"$png_check" "$work/small.png" 64 48 20 30 60 255 0 0 2 >/dev/null || fail "the 64 x 48 picture's corner"
"$png_check" "$work/small.png" 64 48 20 30 60 255 >/dev/null && fail "the 64 x 48 picture is the background alone"
"$q7tool" model render "$work/lamp.srd" "$work/null.png" --gpu null 2>"$work/err" ||
  fail "model render on the null GPU: $(cat "$work/err")"
[ -s "$work/null.png" ] || fail "no picture from the null GPU"
echo "model render: ok"

printf 'mesh crate box 1 1 1\nnode crate mesh crate\n' >"$work/still.desc"
"$q7tool" model build "$work/still.desc" "$work/still.srd" || fail "model build of a still model"
head -c 100 "$work/lamp.srd" >"$work/cut.srd"
model_render_refused "a missing file" "$work/none.srd" "$work/out.png"
model_render_refused "a cut container" "$work/cut.srd" "$work/out.png"
model_render_refused "two camera numbers" "$work/lamp.srd" "$work/out.png" --camera 1,2
model_render_refused "four camera numbers" "$work/lamp.srd" "$work/out.png" --camera 1,2,3,4
model_render_refused "seven camera numbers" "$work/lamp.srd" "$work/out.png" --camera 1,2,3,4,5,6,7
model_render_refused "camera words" "$work/lamp.srd" "$work/out.png" --camera a,b,c
model_render_refused "the eye on the target" "$work/lamp.srd" "$work/out.png" --camera 1,1,1,1,1,1
model_render_refused "a size of 0" "$work/lamp.srd" "$work/out.png" --size 0x10
model_render_refused "a size without a height" "$work/lamp.srd" "$work/out.png" --size 10
model_render_refused "a size too large" "$work/lamp.srd" "$work/out.png" --size 5000x5000
model_render_refused "a negative frame" "$work/lamp.srd" "$work/out.png" --frame -1
model_render_refused "a frame word" "$work/lamp.srd" "$work/out.png" --frame x
model_render_refused "a frame without an animation" "$work/still.srd" "$work/out.png" --frame 3
model_render_refused "an unknown GPU" "$work/lamp.srd" "$work/out.png" --gpu metal
model_render_refused "an unknown option" "$work/lamp.srd" "$work/out.png" --bogus
model_render_refused "an option without its value" "$work/lamp.srd" "$work/out.png" --size
model_render_refused "no picture named" "$work/lamp.srd"
echo "bad input refused: ok"
