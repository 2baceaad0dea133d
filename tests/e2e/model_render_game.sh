#!/usr/bin/env bash
# q7tool model render --game draws a model as the game's model: the colour
# pass, then each component pass (outline, silhouette, concentration, bloom,
# AO colour, sea, offscreen) changes the picture; on the null GPU too; a pass
# without --game or of an unknown name is refused with one line.
q7tool="$1"
png_check="$2"
. "$(dirname "$0")/script_common.sh"

cat >"$work/figure.desc" <<'DESC'
material skin color 0.85 0.6 0.45
material cloth color 0.25 0.45 0.8
material water color 0.15 0.55 0.6
attribute cloth AOColor 1
mesh head sphere 0.45 16 material skin
mesh body box 0.7 1.0 0.45 material cloth
mesh sea plane 3 3 material water group sea
node root
node body parent root translate 0 0.5 0 mesh body
node head parent root translate 0 1.3 0 mesh head
node water parent root translate 0 0.05 0 mesh sea
node-attribute root Op2EdgeWriting 1
node-attribute body Op2EdgeWriting 1
node-attribute head Op2EdgeWriting 1
DESC
"$q7tool" model build "$work/figure.desc" "$work/figure.srd" || fail "model build"
view=(--size 128x128 --camera 0,2,-3.5,0,0.6,0)
"$q7tool" model render "$work/figure.srd" "$work/colour.png" "${view[@]}" --game 2>"$work/err" ||
  fail "model render --game: $(cat "$work/err")"
"$png_check" "$work/colour.png" 128 128 20 30 60 255 0 0 2 >/dev/null || fail "the corner is not the background"
"$png_check" "$work/colour.png" 128 128 20 30 60 255 >/dev/null && fail "the picture is the background alone"
# The outline's width follows the distance from the camera (0.0006 at 0.1 and
# nearer): a small ball seen from close by has one a pixel wide.
printf 'material grey color 0.7 0.7 0.7\nmesh ball sphere 0.04 24 material grey\nnode ball mesh ball\nnode-attribute ball Op2EdgeWriting 1\n' \
  >"$work/ball.desc"
"$q7tool" model build "$work/ball.desc" "$work/ball.srd" || fail "model build of the ball"
"$q7tool" model render "$work/ball.srd" "$work/near.png" --size 128x128 --camera 0,0,-0.12,0,0,0 --game ||
  fail "the ball's colour pass"
"$q7tool" model render "$work/ball.srd" "$work/edge.png" --size 128x128 --camera 0,0,-0.12,0,0,0 --game \
  --pass edge 2>"$work/err" || fail "the edge pass: $(cat "$work/err")"
cmp -s "$work/near.png" "$work/edge.png" && fail "the edge pass drew no outline"
for pass in silhouette concentration bloom aocolor sea offscreen; do
  "$q7tool" model render "$work/figure.srd" "$work/$pass.png" "${view[@]}" --game --pass "$pass" 2>"$work/err" ||
    fail "the $pass pass: $(cat "$work/err")"
  cmp -s "$work/colour.png" "$work/$pass.png" && fail "the $pass pass changed nothing"
done
"$q7tool" model render "$work/figure.srd" "$work/null.png" --gpu null --game --pass silhouette 2>"$work/err" ||
  fail "model render --game on the null GPU: $(cat "$work/err")"
echo "model render --game: ok"

model_render_refused "a pass without --game" "$work/figure.srd" "$work/out.png" --pass edge
model_render_refused "an unknown pass" "$work/figure.srd" "$work/out.png" --game --pass glow
model_render_refused "a pass without its name" "$work/figure.srd" "$work/out.png" --game --pass
echo "bad input refused: ok"
