#!/usr/bin/env bash
# q7tool save new, dump and check: a new game's file has the save size, passes
# the load checks and dumps as JSON with every field and arrays in full; cut,
# lengthened and wrong-version files, and one whose slot header's medals are
# not its image's, are refused with one line on standard error (naming the
# header's field) and status 1, and left as they were.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

"$q7tool" save new "$work/new.dat" || fail "save new"
[ "$(stat -c %s "$work/new.dat")" = 279528 ] || fail "a save file is 279528 bytes"
"$q7tool" save check "$work/new.dat" >/dev/null || fail "a new game's file is refused"
"$q7tool" save dump "$work/new.dat" >"$work/new.json" || fail "save dump"
python3 - "$work/new.json" <<'PY' || fail "the dump is not the expected JSON"
import json, sys
d = json.load(open(sys.argv[1]))
image, header = d["image"], d["header"]
assert image["format_version"] == 6, image["format_version"]
assert len(image["bonus_block"]) == 151552
assert len(image["script_state"]) == 2 and len(image["script_state"][1]) == 38816
assert len(image["chapter_trials"]) == 6 and len(image["chapter_trials"][0]["phases"]) == 50
assert len(image["backlog"][0]["buffer"]) == 16384
assert all(b == 0xFFFF for b in image["truth_bullets"])
assert 1 <= header["month"] <= 12 and header["play_hours"] == 0
PY

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
good = open(work + "/new.dat", "rb").read()
open(work + "/cut.dat", "wb").write(good[:100000])
open(work + "/long.dat", "wb").write(good + b"\0")
version = bytearray(good)
version[1432:1436] = (7).to_bytes(4, "little")
open(work + "/version.dat", "wb").write(version)
# The slot header's medal count (offset 1424) no longer the image's: the
# image's own ranges cannot see it.
header = bytearray(good)
header[1424:1428] = (40).to_bytes(4, "little")
open(work + "/header.dat", "wb").write(header)
PY
for name in cut long version header; do
  cp "$work/$name.dat" "$work/$name.copy"
  if "$q7tool" save check "$work/$name.dat" >/dev/null 2>"$work/$name.err"; then fail "$name: accepted"; fi
  [ "$(wc -l <"$work/$name.err")" = 1 ] || fail "$name: not one line on standard error"
  grep -q "refused" "$work/$name.err" || fail "$name: no reason given"
  cmp -s "$work/$name.dat" "$work/$name.copy" || fail "$name: the file was changed"
done
grep -qF "the slot header's medal count is 40, the save image's 0" "$work/header.err" ||
  fail "the header's medals are not named: $(cat "$work/header.err")"
if "$q7tool" save dump "$work/cut.dat" >/dev/null 2>&1; then fail "a cut file was dumped"; fi
echo "save tool passed"
