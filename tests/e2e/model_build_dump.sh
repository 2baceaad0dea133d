#!/usr/bin/env bash
# q7tool model build writes a lamp post (meshes, materials, a skinned strip,
# a light, mask groups, animation keys) that reads back through srd dump and
# the model set-up (model dump); --frame shows the keys at their times; a bad
# description and a cut container are each refused with one line.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"
desc="$(dirname "$0")/model_lamp_post.desc"

"$q7tool" model build "$desc" "$work/lamp.srd" || fail "model build"
[ -s "$work/lamp.srdv" ] || fail "no vertex data beside the container"
"$q7tool" srd dump "$work/lamp.srd" >"$work/srd.txt" || fail "srd dump: $(cat "$work/srd.txt")"
for tag in '$TRE' '$MSH' '$MAT' '$VTX' '$SKL' '$LGT' '$ANM' '$SCN'; do
  grep -qF "$tag" "$work/srd.txt" || fail "srd dump shows no $tag block"
done
grep -q "refuses" "$work/srd.txt" && fail "srd dump refuses an item: $(grep -B2 refuses "$work/srd.txt")"

"$q7tool" model dump "$work/lamp.srd" >"$work/model.txt" || fail "model dump: $(cat "$work/model.txt")"
expect() { grep -qxF -- "$1" "$work/model.txt" || fail "model dump lacks \"$1\": $(cat "$work/model.txt")"; }
expect "mesh 4 bulb post flag sign"
expect "skeleton 1 skeleton"
expect "light 1 lamp"
expect "mask-groups 3 bulb=light:1 post=post:0 flag=sign:2 sign=sign:2"
expect "tree scene nodes 4"
expect "  node lamp_post depth 0 parent - mesh:post box -0.5 -1.5 -0.3 1.5 1.9 0.3"
expect "  node head depth 1 parent lamp_post mesh:bulb light:lamp box -0.3 1.3 -0.3 0.3 1.9 0.3"
expect "  node banner depth 2 parent sign_arm mesh:flag box 0.5 1.2 -0.1 1.5 1.2 0.1"

# The sign turns about y by 90 degrees every 15 frames at its own height (its
# translation is not keyed); the head rises 0.6 over 30.
frame() {  # N: the dump at frame N
  "$q7tool" model dump "$work/lamp.srd" --frame "$1" >"$work/frame$1.txt" || fail "model dump --frame $1"
}
frame_has() {  # N LINE
  grep -qxF -- "$2" "$work/frame$1.txt" || fail "frame $1 lacks \"$2\": $(cat "$work/frame$1.txt")"
}
frame 0
frame_has 0 "node sign_arm 1 0 0 0 0 1 0 0 0 0 1 0 0 1.2 0 1"
frame_has 0 "node head 1 0 0 0 0 1 0 0 0 0 1 0 0 1.6 0 1"
frame_has 0 "value banner 1"
frame 15
frame_has 15 "node sign_arm 0 0 -1 0 0 1 0 0 1 0 0 0 0 1.2 0 1"
frame_has 15 "node head 1 0 0 0 0 1 0 0 0 0 1 0 0 1.9 0 1"
frame_has 15 "value banner 0.25"
frame 30
frame_has 30 "node sign_arm -1 0 0 0 0 1 0 0 0 0 -1 0 0 1.2 0 1"
frame_has 30 "node head 1 0 0 0 0 1 0 0 0 0 1 0 0 2.2 0 1"
frame_has 30 "value banner 0"

one_line_refusal() {  # WHAT EXPECTED-TEXT COMMAND...: exit status 1 and one line naming the fault
  local what="$1" text="$2"
  shift 2
  "$@" >"$work/out.txt" 2>"$work/err.txt" && fail "$what was taken"
  [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err.txt")"
  grep -qF -- "$text" "$work/err.txt" || fail "$what: \"$text\" not named: $(cat "$work/err.txt")"
}
printf 'mesh a box 1 1 1\nnode top mesh a\nnode child parent nowhere\n' >"$work/orphan.desc"
one_line_refusal "a node under an unknown parent" 'node "child" has an unknown parent' \
  "$q7tool" model build "$work/orphan.desc" "$work/orphan.srd"
printf 'mesh a box 1 one 1\n' >"$work/word.desc"
one_line_refusal "a word for a number" 'line 1: "one" is not a number' \
  "$q7tool" model build "$work/word.desc" "$work/word.srd"
head -c 2000 "$work/lamp.srd" >"$work/cut.srd"
cp "$work/lamp.srdv" "$work/cut.srdv"
one_line_refusal "a cut container" "cut.srd: resource container" "$q7tool" model dump "$work/cut.srd"

# The scene tree's block damaged in place (its data follows the 16-byte block
# header; the node table's offset is its u16 at 4, the node count its u16 at
# 6; a node's record is 16 bytes with its depth at 9 and its step to the next
# node at 10): each damage is refused with one line naming the item.
tree_at=$(($(grep -obUa '\$TRE' "$work/lamp.srd" | head -1 | cut -d: -f1) + 16))
table=$(od -An -tu2 -j $((tree_at + 4)) -N2 "$work/lamp.srd" | tr -d ' ')
damaged() {  # NAME OFFSET BYTE...: a copy of the container with the bytes from OFFSET replaced
  local name="$1" at="$2" byte
  shift 2
  cp "$work/lamp.srd" "$work/$name.srd"
  cp "$work/lamp.srdv" "$work/$name.srdv"
  for byte in "$@"; do
    printf "$(printf '\\%03o' "$byte")" | dd of="$work/$name.srd" bs=1 seek="$at" conv=notrunc status=none
    at=$((at + 1))
  done
}
damaged step $((tree_at + table + 10)) 5  # the root's step (0 - 1) says the next node is 5 levels up
damaged jump $((tree_at + table + 16 + 9)) 3  # the second node 3 levels below the root
damaged count $((tree_at + 6)) 200 0  # 200 nodes in a block of 4
damaged table $((tree_at + 4)) 240 255  # the node table far past the block
for what in step jump count table; do
  one_line_refusal "a scene tree with a damaged $what" '$TRE item "scene" is damaged' \
    "$q7tool" model dump "$work/$what.srd"
done
echo "model build and dump passed"
