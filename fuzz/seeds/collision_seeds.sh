#!/usr/bin/env bash
# Writes collision_description_fuzz's seeds into CORPUS/collision_description_fuzz:
# the e2e's hand-made descriptions (tests/data/collision), each also cut at
# half its length, and one description of every statement kind; and
# collision_test_json_fuzz's into CORPUS/collision_test_json_fuzz: the
# hand-made JSON descriptions, each also cut at half its length.
# Usage: collision_seeds.sh SOURCE_DIR CORPUS
set -eu
source_dir="$1"
json_out="$2/collision_test_json_fuzz"
mkdir -p "$json_out"
for json in "$source_dir"/tests/data/collision/*.json; do
  name="$(basename "$json" .json)"
  cp "$json" "$json_out/$name.json"
  head -c "$(($(wc -c <"$json") / 2))" "$json" >"$json_out/${name}_cut.json"
done
out="$2/collision_description_fuzz"
mkdir -p "$out"
for desc in "$source_dir"/tests/data/collision/*.desc; do
  name="$(basename "$desc" .desc)"
  cp "$desc" "$out/$name.desc"
  head -c "$(($(wc -c <"$desc") / 2))" "$desc" >"$out/${name}_cut.desc"
done
cat >"$out/every_statement.desc" <<'DESC'
point p 1 2 3
sphere s 0 0 0 1
capsule c 0 0 0 1 0 0 0.5
cylinder y 0 0 0 0 1 0 0.5
segment g 0 0 0 1 1 1
ray r 0 0 0 1 0 0
aabb b 0 0 0 1 1 1
obb o 1 1 1 1 0 0 0 1 0 0 0 1 0 0 0
triangle t 0 0 0 1 0 0 0 1 0
thicktriangle k 0 0 0 1 0 0 0 1 0 0.1
disc d 0 0 0 1 0 1 0
plane n 0 1 0 0
transform x 1 0 0 0 1 0 0 0 1 2 0 0
view v 0.707107 -0.707107 0.707107 -0.707107 0.707107 0.707107 0.707107 0.707107 0.57735 0.57735 0.57735 1 1.73205
frustum f 0 0 0 1 0 0 0 1 0 1 1 0 0 0 1 1 0 1 0 1 1 1 1 1 1 0 0 0 -1 0 0 -1 0 1 0 0 0 -1 0 -1 0 0 1 0 0 0 -1 -1
points q 0 0 0 1 0 0 0 1 0 1 1 0
stripmesh m q 0 1 2 3 - 0 1 2
thickstripmesh h q 0.1 0 1 2
cell e x
append e s 1
tree T -4 -4 -4 4 4 4 4 4 4 2
add T s 1
add T c 2
add T b 3
add T t 4
add T o 5
add T m 6
add T h 7
add T e 8
findcell T m
query T b
query T m
locate T h
pair T e
move T s 1 0 0
move T e 0 1 0
remove T b
test MakeViewFrustum x v
test FrustumObbClassify f o
test CapsuleObbOverlap c o
test MakeEdgeSegment q 0 3
test MakeThickTriangleEdgeCapsule k 0 2
dump T
removeall T
dump T
resolve r 1 0 0 0.01 0 -1 0 0.011 0 0 1 0.0105
supports u 0 0 0 0 -9.8 0 16384 0 -1 0 1 0 0
DESC
