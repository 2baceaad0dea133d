#!/usr/bin/env bash
# q7tool collision run and check: descriptions whose answers were worked out by
# hand from their geometry (tests/data/collision/*.expected) give those lines,
# numbers within 2e-3 + 1e-4 * |value| (the solver's 1e-6 + 1e-4 * |value|),
# everything else exactly; damaged
# descriptions are refused with one line "FILE:LINE: reason" and a non-zero
# status, by run and by check alike; collision stage lists the quay model's
# collision pieces and dumps their stage tree, which --stage hands a description.
q7tool="$1"
data="$2"
. "$(dirname "$0")/script_common.sh"

# Word by word: numbers within the tolerance (an absolute part of 2e-3 unless
# a third argument gives another), other words equal.
same_lines() {
  awk -v absolute="${3:-2e-3}" 'NR == FNR { want[FNR] = $0; wanted = FNR; next }
       { got[FNR] = $0; gotten = FNR }
       END {
         if (wanted != gotten) { print "line count " gotten ", expected " wanted; exit 1 }
         for (i = 1; i <= wanted; ++i) {
           n = split(want[i], w, " "); m = split(got[i], g, " ")
           bad = n != m
           for (k = 1; !bad && k <= n; ++k) {
             if (w[k] == g[k]) continue
             if (w[k] ~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/ && g[k] ~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/) {
               d = w[k] - g[k]; if (d < 0) d = -d
               a = w[k] < 0 ? -w[k] : w[k]
               if (d <= absolute + 1e-4 * a) continue
             }
             bad = 1
           }
           if (bad) { print "expected: " want[i]; print "got:      " got[i]; exit 1 }
         }
       }' "$1" "$2"
}

# The solver's pushes are a few thousandths long: their lines are held closer.
absolute_tolerance() {
  case "$1" in
    solver) echo 1e-6 ;;
    *) echo 2e-3 ;;
  esac
}

for name in shapes overlaps frustums distances tree segment_triangle_box_points pair_points swept solver physics; do
  "$q7tool" collision run "$data/$name.desc" >"$work/$name.out" 2>"$work/$name.err" || fail "$name: $(cat "$work/$name.err")"
  same_lines "$data/$name.expected" "$work/$name.out" "$(absolute_tolerance "$name")" || fail "$name.desc gives other lines (above)"
  "$q7tool" collision check "$data/$name.desc" >"$work/$name.check" 2>&1 || fail "check refuses $name.desc"
  [ ! -s "$work/$name.check" ] || fail "check of $name.desc printed: $(cat "$work/$name.check")"
done

# The ray casts and the nearest entry a ray meets in a tree.
"$q7tool" collision run "$data/raycasts.desc" >"$work/raycasts.out" 2>"$work/raycasts.err" || fail "raycasts: $(cat "$work/raycasts.err")"
same_lines "$data/raycasts.expected" "$work/raycasts.out" || fail "raycasts.desc gives other lines (above)"

# Damaged descriptions: the line of the fault and a reason naming it.
refused() {
  local text="$1" line="$2" reason="$3"
  printf '%b' "$text" >"$work/bad.desc"
  for verb in run check; do
    if "$q7tool" collision "$verb" "$work/bad.desc" >/dev/null 2>"$work/bad.err"; then
      fail "$verb took: $text"
    fi
    [ "$(wc -l <"$work/bad.err")" -eq 1 ] || fail "$verb gives other than one line for: $text: $(cat "$work/bad.err")"
    { grep -q "^$work/bad.desc:$line: " "$work/bad.err" && grep -qF "$reason" "$work/bad.err"; } || fail "$verb: $(cat "$work/bad.err"), expected line $line: $reason"
  done
}
refused 'point p 1 2\n' 1 'point takes 3 numbers after its name, not 2'
refused '# a comment\npoint p 1 2 x\n' 2 '"x" is not a number'
refused 'point p 1 2 3\npoint p 4 5 6\n' 2 '"p" is defined already'
refused 'sphere s 0 0 0 1\ntest SphereSphereOverlap s t\n' 2 'no shape named "t"'
refused 'sphere s 0 0 0 1\naabb b 0 0 0 1 1 1\ntest SphereSphereOverlap s b\n' 3 '"b" is a aabb, not a sphere'
refused 'sphere s 0 0 0 1\ntest SphereSphereOverlap s s s\n' 2 'more arguments than the function takes'
refused 'test NoSuchOverlap\n' 1 'no function named "NoSuchOverlap"'
refused 'points q 0 0 0 1 0 0\nstripmesh m q 0 1 2\n' 2 'index 2 names no point of "q" (2 points)'
refused 'points q 0 0 0 1 0\n' 1 'points takes x y z for each point, not 5 numbers'
refused 'tree T 0 0 0 1 1 1 0 1 1 0\n' 1 'counts below 1 or a negative pool'
refused 'tree T 0 0 0 1 1 1 1 1 1 0\nray r 0 0 0 1 0 0\nadd T r 1\n' 3 'a ray cannot be filed in a tree'
refused 'sphere s 0 0 0 1e39\n' 1 '"1e39" is not a number'
refused 'test PolishCubicRoot 0 1 0 0 -1 5000\n' 1 'at most 1000 steps'
refused 'cell A\npoint p 0 0 0\npair A p\n' 3 '"p" is a point, not a tree or a cell'
refused 'cell A\ncell B\npair A B often\n' 3 'pair takes two trees or cells and at most nocb'
refused 'cell c\nmove T c 1 0 0\n' 2 'no tree named "T"'
refused 'frobnicate x\n' 1 'unknown statement "frobnicate"'
refused 'tree T 0 0 0 1 1 1 1 1 1 0\npoint s 0 0 0\nquery T s\n' 3 'query takes an aabb, obb, capsule, segment, plane, ray, sphere, triangle, thicktriangle, cylinder, disc, stripmesh or thickstripmesh, not a point'
refused 'points q 0 0 0\nstripmesh m q 0\ntest MakeEdgeSegment q 0 1\n' 3 'an index past the points (1)'
refused 'points q 0 0 0 1 0 0 0 1 0\nstripmesh m q 0 1 2\ntest BuildSweptStripMesh m 3\n' 3 'index 0 + offset names no point of "m" (3 points)'
refused 'points q 0 0 0 1 0 0\nstripmesh m q 0 1\ntest BuildSweptStripMesh m 65536\n' 3 '"65536" is not a whole number in range'
refused 'tree T 0 0 0 1 1 1 1 1 1 0\nsphere s 0 0 0 1\nraycast T s\n' 3 'raycast takes a ray, not a sphere'
refused 'tree T 0 0 0 1 1 1 1 1 1 0\nray r 0 0 0 1 0 0\nraycast T r r\n' 3 'raycast takes a tree and a ray'
refused 'physics o\npshape o s\n' 2 'no shape named "s"'
refused 'physics o\npoint p 0 0 0\npshape o p\n' 3 'pshape takes a sphere, capsule, aabb, triangle or obb, not a point'
refused 'physics o\nsphere s 0 0 0 1\npshape o s\nwalk o T 1\n' 4 'no tree or cell named "T"'
refused 'tree T 0 0 0 1 1 1 1 1 1 0\nphysics o\nwalk o T 1\n' 3 'physics object "o" has no shapes'
refused 'tree T 0 0 0 1 1 1 1 1 1 0\nwalk o T 1\n' 2 'no physics object named "o"'
if "$q7tool" collision run "$work/missing.desc" >/dev/null 2>"$work/missing.err"; then fail "a missing file was run"; fi
[ "$(wc -l <"$work/missing.err")" -eq 1 ] || fail "a missing file gives other than one line"
# Contact points, strip meshes as queries and tree pairs.
for name in contact_points mesh_queries tree_pairs; do
  "$q7tool" collision run "$data/$name.desc" >"$work/$name.out" 2>"$work/$name.err" || fail "$name: $(cat "$work/$name.err")"
  same_lines "$data/$name.expected" "$work/$name.out" || fail "$name.desc gives other lines (above)"
  "$q7tool" collision check "$data/$name.desc" >"$work/$name.check" 2>&1 || fail "check refuses $name.desc"
  [ ! -s "$work/$name.check" ] || fail "check of $name.desc printed: $(cat "$work/$name.check")"
done
# The stage model's collision pieces and their stage tree: the walls (back,
# left, right), the paving and the step. The paving (-12..12 by -4..4 at
# height 0) and the back wall (x -12.3..12.3, up to 2, z 4..4.3) are centred
# at cell (32, 8, 32) and (32, 8, 33) of the 4-unit grid over (-128, -32, -128)
# and span at most two cells of 16 units: level 2, cell (8, 2, 8).
"$q7tool" model build "$(dirname "$0")/../../content/models/quay_floor.desc" "$work/quay.srd" || fail "model build of the quay"
"$q7tool" collision stage "$work/quay.srd" >"$work/stage.out" 2>"$work/stage.err" || fail "collision stage: $(cat "$work/stage.err")"
pieces="$(sed -n 's/^piece [0-9]* \([^ ]*\) indices=[0-9]* points=[0-9]* bounds=.*/\1/p' "$work/stage.out" | tr '\n' ' ')"
[ "$pieces" = "floor_walls:0 floor_walls:1 floor_walls:2 floor_ground:0 floor_ground:1 " ] ||
  fail "the quay's pieces: $pieces"
# The paving's surface kind rides on its mesh's flags word; the walls have none.
flags="$(sed -n 's/^piece [0-9]* \([^ ]*\) .* flags=\(0x[0-9a-f]*\)$/\1=\2/p' "$work/stage.out" | tr '\n' ' ')"
[ "$flags" = "floor_walls:0=0x0 floor_walls:1=0x0 floor_walls:2=0x0 floor_ground:0=0x40 floor_ground:1=0x40 " ] ||
  fail "the quay's pieces' flags: $flags"
grep '^stage cell L2(8,2,8) ' "$work/stage.out" >"$work/stage_cell.out"
echo "stage cell L2(8,2,8) n=2 bounds=-12.3 0 -4 12.3 2 4.3 : k6:floor_walls k6:floor_ground" >"$work/stage_cell.expected"
same_lines "$work/stage_cell.expected" "$work/stage_cell.out" || fail "the stage tree's middle cell (above)"
[ "$(tail -n 1 "$work/stage.out")" = "stage pool" ] || fail "collision stage does not end with the pool: $(tail -n 1 "$work/stage.out")"
# --stage: the stage tree as "stage" in a description.
printf 'sphere probe 0 1 4.1 0.3\nfindcell stage probe\n' >"$work/probe.desc"
[ "$("$q7tool" collision run "$work/probe.desc" --stage "$work/quay.srd")" = "findcell stage probe : L0(32,8,33)" ] ||
  fail "--stage: the probe's cell"
# Capsules standing on the quay (radius 0.3) report the triangles they touch
# by their corner 0's position in the piece's strips. The paving's strip
# 0 1 2 3 over (-12, -4), (12, -4), (-12, 4), (12, 4): at (3, 0) the second
# triangle. At the slab's +x edge (x -0.8, top 0.12) the capsule dips 0.02
# into the top and passes 0.1 from the side: a box piece is six faces of four
# indices, each strip five places after the last (+x at 5, +y at 15), and the
# point (-0.9, 0.3) lies in each face's second triangle (6, 16). Against the
# right wall's inner face (x 12) the capsule crosses that face's diagonal.
printf '%s\n' 'capsule foot 3 0.28 0 3 1.7 0 0.3' 'capsule edge -0.9 0.4 0.3 -0.9 1.7 0.3 0.3' \
  'capsule wall 11.9 0.5 0 11.9 1.7 0 0.3' 'capsule air 3 0.5 0 3 1.7 0 0.3' \
  'query stage foot' 'query stage edge' 'query stage wall' 'query stage air' 'locate stage air' >"$work/stand.desc"
"$q7tool" collision run "$work/stand.desc" --stage "$work/quay.srd" >"$work/stand.out" 2>"$work/stand.err" ||
  fail "capsules on the quay: $(cat "$work/stand.err")"
printf '%s\n' 'query stage foot : 0 | floor_ground:1' 'query stage edge : 0 | floor_ground:6 floor_ground:16' \
  'query stage wall : 0 | floor_walls:0 floor_walls:1' 'query stage air : 0 | -' 'locate stage air : null' \
  >"$work/stand.expected"
same_lines "$work/stand.expected" "$work/stand.out" || fail "capsules on the quay (above)"
# Rays straight down from 5 up over the quay meet the paving (5 below), the
# step's top (0.12 high: the box 3 x 0.12 x 2 at (-2.3, 0.06, 0.3)), the
# three walls' tops (2 high); 0.01 past the step's edge the paving again, and
# nothing beyond the paving (the stage's pieces replace the ground plane).
printf '%s\n' 'ray paving 5 5 -2 0 -1 0' 'ray step -2.3 5 0.3 0 -1 0' 'ray back 0 5 4.15 0 -1 0' \
  'ray left -12.15 5 0 0 -1 0' 'ray right 12.15 5 0 0 -1 0' 'ray edge -0.79 5 0.3 0 -1 0' 'ray sea 0 5 -6 0 -1 0' \
  'raycast stage paving' 'raycast stage step' 'raycast stage back' 'raycast stage left' 'raycast stage right' \
  'raycast stage edge' 'raycast stage sea' >"$work/rays.desc"
"$q7tool" collision run "$work/rays.desc" --stage "$work/quay.srd" >"$work/rays.out" 2>"$work/rays.err" ||
  fail "--stage rays: $(cat "$work/rays.err")"
# The strip positions are the model builder's, not checked here.
sed 's/:[0-9]*$//' "$work/rays.out" >"$work/rays.met"
cat >"$work/rays.expected" <<'EOF'
raycast stage paving : 1 | 5 | floor_ground
raycast stage step : 1 | 4.88 | floor_ground
raycast stage back : 1 | 3 | floor_walls
raycast stage left : 1 | 3 | floor_walls
raycast stage right : 1 | 3 | floor_walls
raycast stage edge : 1 | 5 | floor_ground
raycast stage sea : 0
EOF
same_lines "$work/rays.expected" "$work/rays.met" || fail "--stage: the rays down over the quay (above)"
"$q7tool" model build "$(dirname "$0")/../../content/models/reeds.desc" "$work/reeds.srd" || fail "model build of the reeds"
if "$q7tool" collision stage "$work/reeds.srd" >/dev/null 2>"$work/reeds.err"; then fail "a model without collision took"; fi
grep -q "no collision mesh" "$work/reeds.err" || fail "no reason for a model without collision: $(cat "$work/reeds.err")"
echo "collision run: ok"
