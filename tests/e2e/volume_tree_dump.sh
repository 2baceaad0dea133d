#!/usr/bin/env bash
# q7tool model build writes "$OVT" volume trees and srd dump shows them as
# the model renderer reads them (levels, parents, entry names); a damaged
# tree is refused with one line saying what is wrong.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"
desc="$(dirname "$0")/model_volume_trees.desc"

"$q7tool" model build "$desc" "$work/pier.srd" || fail "model build"
"$q7tool" srd dump "$work/pier.srd" >"$work/dump.txt" || fail "srd dump: $(cat "$work/dump.txt")"
sed -n '/volume tree/,/\$RSI/p' "$work/dump.txt" | grep -v '\$RSI' >"$work/trees.txt"
cat >"$work/expected.txt" <<'END'
    volume tree "pier_volumes": header 00000000, depth 2, nodes 5, entries 2
      node 0  level 0  root
      node 1  level 1  parent 0  items 2
      node 2  level 1  parent 0
      node 3  level 2  parent 2  items 1
      node 4  level 0  root
      entry 0  "crate_stack"
      entry 1  "lamp_glow"  second "lamp_glow_far"
    volume tree "bollard_volume": header 00000000, depth 4, nodes 1, entries 1
      node 0  level 0  root
      entry 0  "bollard"
END
diff -u "$work/expected.txt" "$work/trees.txt" || fail "the trees differ (above)"

# The first tree's payload follows its 16-byte block header; its node table
# starts 16 bytes in, a node is 8 bytes and its level sits 2 bytes in.
at=$(grep -obUa '\$OVT' "$work/pier.srd" | head -1 | cut -d: -f1)
[ -n "$at" ] || fail "no \$OVT block in the container"
damage() {  # NAME OFFSET BYTES: a copy with BYTES (printf escapes) at OFFSET into the payload
  for part in srd srdi srdv; do
    [ -f "$work/pier.$part" ] && cp "$work/pier.$part" "$work/$1.$part"
  done
  printf "$3" | dd of="$work/$1.srd" bs=1 seek=$((at + 16 + $2)) conv=notrunc status=none
}
damage jump $((16 + 8 + 2)) '\002\000'
damage count 6 '\377\177'
damage name $((16 + 5 * 8)) '\377\377\000\000'
for bad in jump:"jumps past its parent" count:"node table runs past" name:"name is not a string"; do
  name="${bad%%:*}"
  "$q7tool" srd dump "$work/$name.srd" >"$work/out.txt" || fail "$name: srd dump failed"
  [ "$(grep -c 'refuses' "$work/out.txt")" -eq 1 ] || fail "$name: not one refusal: $(cat "$work/out.txt")"
  grep -q "refuses this volume tree: .*${bad#*:}" "$work/out.txt" || fail "$name: $(grep refuses "$work/out.txt")"
  grep -q "level" "$work/out.txt" && grep -q 'pier_volumes"' "$work/out.txt" && fail "$name: the damaged tree was shown"
done
# A description whose levels jump names its line.
printf 'volumetree t\nvolumenode 0\nvolumenode 2\n' >"$work/bad.desc"
"$q7tool" model build "$work/bad.desc" "$work/bad.srd" 2>"$work/err.txt" && fail "a jumping level was built"
grep -q "line 3" "$work/err.txt" || fail "the error names no line: $(cat "$work/err.txt")"
echo "volume trees dumped"
