#!/usr/bin/env bash
# q7tool collision test: the JSON form of narrow-phase queries. The meshes and
# queries of tests/data/collision/narrow.json, answered by hand from their
# geometry, give the lines of narrow.expected exactly; damaged files are
# refused with one line "FILE: reason" and a non-zero status.
q7tool="$1"
data="$2"
. "$(dirname "$0")/script_common.sh"

"$q7tool" collision test "$data/narrow.json" >"$work/narrow.out" 2>"$work/narrow.err" || fail "narrow: $(cat "$work/narrow.err")"
diff "$data/narrow.expected" "$work/narrow.out" || fail "narrow.json gives other lines (above)"

refused() {
  local text="$1" reason="$2"
  printf '%s' "$text" >"$work/bad.json"
  if "$q7tool" collision test "$work/bad.json" >/dev/null 2>"$work/bad.err"; then fail "took: $text"; fi
  [ "$(wc -l <"$work/bad.err")" -eq 1 ] || fail "other than one line for: $text: $(cat "$work/bad.err")"
  { grep -q "^$work/bad.json: " "$work/bad.err" && grep -qF "$reason" "$work/bad.err"; } ||
    fail "$(cat "$work/bad.err"), expected: $reason"
}
mesh='{"name": "m", "points": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": '
query='"queries": [{"test": "RayHitStripMesh", "mesh": "m", "ray": [[0.2, 1, 0.2], [0, -1, 0]]}]}'
refused "{\"meshes\": [$mesh[0, 1, 3]}], $query" 'mesh 0 "m" index 2 (3) is past the points (3)'
refused "{\"meshes\": [$mesh[65535, 0, 1, 2]}], $query" 'mesh 0 "m" index 0: a strip starts with 65535'
refused "{\"meshes\": [$mesh[0, 1, 2, 65535, 65535, 0, 1]}], $query" 'mesh 0 "m" index 4: a strip starts with 65535'
refused "{\"meshes\": [$mesh[0, 1, 2]}], \"queries\": [{\"test\": \"RayHitSomething\", \"mesh\": \"m\"}]}" \
  'query 0: "RayHitSomething" is no test of strip meshes'
refused "{\"meshes\": [$mesh[0, 1, 2]}], \"queries\": [{\"test\": \"RayHitThickStripMesh\", \"mesh\": \"m\", \"ray\": [[0, 1, 0], [0, -1, 0]]}]}" \
  'RayHitThickStripMesh needs a mesh with a radius'
refused "{\"meshes\": [$mesh[0, 1, 2]}], \"queries\": [{\"test\": \"RayHitStripMesh\", \"mesh\": \"m\", \"sphere\": [[0, 1, 0], 1]}]}" \
  'RayHitStripMesh takes a "ray", not a "sphere"'
refused "{\"meshes\": [$mesh[0, 1, 2]}], \"queries\": [{\"test\": \"RayHitStripMesh\", \"mesh\": \"m\", \"ray\": [[0, 1, 0], [0, -1" \
  'the file ends inside an array'
refused "{\"meshes\": [$mesh[0, 1, 2], \"colour\": 3}], $query" 'mesh 0 has an unknown key "colour"'
echo "PASS"
