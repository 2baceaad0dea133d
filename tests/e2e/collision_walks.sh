#!/usr/bin/env bash
# Capsules walked on the quay's stage tree with q7tool collision run --stage,
# as the 3D world walks its characters: radius 0.25, the axis' ends 0.27 and
# 1.2 above the paving, gravity 9.8, walking at 3 m/s, frames of 1/64 s.
# Walked at each wall from 1.2 m away they stop at the radius plus the gap
# (at most 0.03 more); dropped over the quay they land on the paving, the
# step or a wall's top and rest there (between 0 and 0.03 above it), or
# slide on from the step's edge. Each frame agrees within 0.03 with the
# test's own integration: a fall of 4.9 t^2 down to the surface, a walk of
# 3 m/s up to the wall.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

"$q7tool" model build "$(dirname "$0")/../../content/models/quay_floor.desc" "$work/quay.srd" || fail "model build of the quay"

# name  x y z (lower end)  vx vz  frames
walkers=(
  "back 0 0.27 2.8 0 3 40"
  "left -10.8 0.27 0 -3 0 40"
  "right 10.8 0.27 0 3 0 40"
  "paving 3 1.27 0 0 0 40"
  "step -2.3 1.27 0.3 0 0 40"
  "top 0 3.27 4.15 0 0 40"
  "edge -0.7 0.77 0.3 0 0 60"
)
: >"$work/walks.desc"
for w in "${walkers[@]}"; do
  read -r name x y z vx vz frames <<<"$w"
  top="$(awk -v y="$y" 'BEGIN { print y + 0.93 }')"
  printf 'capsule %s %s %s %s %s %s %s 0.25\nphysics p%s\npshape p%s %s\npset p%s %s 0 %s 0 -9.8 0\nwalk p%s stage %s\n' \
    "$name" "$x" "$y" "$z" "$x" "$top" "$z" "$name" "$name" "$name" "$name" "$vx" "$vz" "$name" "$frames" >>"$work/walks.desc"
done
"$q7tool" collision run "$work/walks.desc" --stage "$work/quay.srd" >"$work/walks.out" 2>"$work/walks.err" ||
  fail "walks on the quay: $(cat "$work/walks.err")"

# check NAME X Y Z VX VZ FLOOR WALL-AXIS WALL-FACE: every frame against the
# integration, the last frame's rest and stop. FLOOR is the surface height
# under the capsule; WALL-AXIS x or z (or -) and the face it walks into.
check() {
  local name="$1" x="$2" y="$3" z="$4" vx="$5" vz="$6" floor="$7" axis="$8" face="$9"
  awk -v n="p$name" -v x0="$x" -v y0="$y" -v z0="$z" -v vx="$vx" -v vz="$vz" -v floor="$floor" \
      -v axis="$axis" -v face="$face" '
    function abs(a) { return a < 0 ? -a : a }
    function walk(p0, v, f, face) {
      p = p0 + v * f / 64
      if (v > 0 && p > face - 0.25) p = face - 0.25
      if (v < 0 && p < face + 0.25) p = face + 0.25
      return p
    }
    $1 == "walk" && $2 == n {
      f = $3; px = $9; py = $10; pz = $11; frames = f
      t = f / 64
      ey = y0 - 4.9 * t * t; if (ey < floor + 0.25) ey = floor + 0.25
      ex = axis == "x" ? walk(x0, vx, f, face) : x0
      ez = axis == "z" ? walk(z0, vz, f, face) : z0
      if (abs(py - ey) > 0.03 || abs(px - ex) > 0.03 || abs(pz - ez) > 0.03) {
        printf "%s frame %d at %s %s %s, the integration %g %g %g\n", n, f, px, py, pz, ex, ey, ez; bad = 1; exit
      }
    }
    END {
      if (bad) exit 1
      if (frames == 0) { print n " never walked"; exit 1 }
      rest = py - 0.25 - floor
      if (rest < 0 || rest > 0.03) { printf "%s rests %g above its floor\n", n, rest; exit 1 }
      if (axis != "-") {
        p = axis == "x" ? px : pz
        gap = (face > p ? face - p : p - face) - 0.25
        if (gap < 0 || gap > 0.03) { printf "%s stops %g beyond the radius from the wall\n", n, gap; exit 1 }
      }
    }' "$work/walks.out" || fail "the $name walk (above)"
}
# The walls' inner faces: back z 4, left x -12, right x 12. The step's top
# is 0.12 high, the walls' tops 2.
check back 0 0.27 2.8 0 3 0 z 4
check left -10.8 0.27 0 -3 0 0 x -12
check right 10.8 0.27 0 3 0 0 x 12
check paving 3 1.27 0 0 0 0 - 0
check step -2.3 1.27 0.3 0 0 0.12 - 0
check top 0 3.27 4.15 0 0 2 - 0
# Dropped 0.1 past the step's +x edge (x -0.8) the capsule's end meets the
# edge, slides off it onto the paving and on along it (nothing brakes a
# slide): it ends on the paving, clear of the step.
last="$(grep '^walk pedge 60 : ' "$work/walks.out")"
read -r ex ey <<<"$(echo "$last" | awk '{ print $9, $10 }')"
awk -v x="$ex" -v y="$ey" 'BEGIN { exit !(x > -0.8 + 0.25 && y - 0.25 >= 0 && y - 0.25 <= 0.03) }' ||
  fail "the capsule dropped on the step's edge ends at $ex $ey"
echo "collision walks: ok"
