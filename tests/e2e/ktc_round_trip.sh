#!/usr/bin/env bash
# q7tool ktc pack, list and unpack over a nested tree (stored and LZ-coded
# entries, resource containers with companions, empty files), the package also
# through cmp pack/unpack (and, laid out by another writer, with its layout):
# the unpacked trees must equal the source, and a cut package must be refused.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

tree="$work/tree"
mkdir -p "$tree/model/lod" "$tree/script"
seq 1 4000 | sed 's/^/line of a scene script /' >"$tree/script/scene.txt"
head -c 70000 /dev/urandom >"$tree/model/body.srd"
head -c 3000 /dev/zero >"$tree/model/body.srdi"
head -c 12345 /dev/urandom >"$tree/model/body.srdv"
{ head -c 2000 /dev/zero; seq 1 300; } >"$tree/model/lod/walk.san"
: >"$tree/empty.bin"
head -c 1023 /dev/urandom >"$tree/small.bin"

for mode in stored lz; do
  option=""
  [ "$mode" = lz ] && option="--lz"
  "$q7tool" ktc pack "$tree" "$work/$mode.ktc" $option || fail "ktc pack $mode"
  "$q7tool" ktc list "$work/$mode.ktc" >"$work/$mode.list" || fail "ktc list $mode"
  for name in scene.txt body.srd body.srdi body.srdv walk.san empty.bin small.bin; do
    grep -q "$name" "$work/$mode.list" || fail "$name is not listed ($mode)"
  done
  "$q7tool" ktc unpack "$work/$mode.ktc" "$work/out_$mode" || fail "ktc unpack $mode"
  diff -r "$tree" "$work/out_$mode" || fail "the unpacked tree differs ($mode)"
done
[ "$(stat -c %s "$work/lz.ktc")" -lt "$(stat -c %s "$work/stored.ktc")" ] || fail "--lz made the package no smaller"

"$q7tool" cmp pack "$work/lz.ktc" "$work/packed.cmp" || fail "cmp pack"
"$q7tool" cmp unpack "$work/packed.cmp" "$work/unpacked.ktc" || fail "cmp unpack"
cmp -s "$work/lz.ktc" "$work/unpacked.ktc" || fail "cmp round trip differs"
# A container another writer laid out (a header byte of its own, bytes after
# the blocks) unpacks with its layout and packs back to the same bytes.
cp "$work/packed.cmp" "$work/foreign.cmp"
printf '\176' | dd of="$work/foreign.cmp" bs=1 seek=8 conv=notrunc 2>/dev/null
printf 'tail' >>"$work/foreign.cmp"
"$q7tool" cmp unpack "$work/foreign.cmp" "$work/foreign.ktc" --layout "$work/foreign.layout" || fail "cmp unpack --layout"
cmp -s "$work/lz.ktc" "$work/foreign.ktc" || fail "the laid-out container expands differently"
grep -q '^after [0-9a-f]*7461696c$' "$work/foreign.layout" || fail "the layout lacks the bytes after the blocks"
"$q7tool" cmp pack "$work/foreign.ktc" "$work/foreign_again.cmp" --layout "$work/foreign.layout" || fail "cmp pack --layout"
cmp -s "$work/foreign.cmp" "$work/foreign_again.cmp" || fail "packing with the layout gave other bytes"

head -c 2000 "$work/stored.ktc" >"$work/cut.ktc"
if "$q7tool" ktc unpack "$work/cut.ktc" "$work/out_cut" 2>"$work/cut.err"; then fail "a cut package was unpacked"; fi
[ -s "$work/cut.err" ] || fail "no message for a cut package"
echo "ktc round trip passed"

# A package another writer laid out (a header byte the reader skips, bytes after
# the last record) unpacks with its layout and packs back to the same bytes.
cp "$work/lz.ktc" "$work/foreign_pkg.ktc"
printf '\5' | dd of="$work/foreign_pkg.ktc" bs=1 seek=20 conv=notrunc 2>/dev/null
printf 'tail' >>"$work/foreign_pkg.ktc"
"$q7tool" ktc unpack "$work/foreign_pkg.ktc" "$work/foreign_pkg" --layout "$work/foreign_pkg.layout" ||
  fail "ktc unpack --layout"
diff -r "$tree" "$work/foreign_pkg" || fail "the tree unpacked with a layout differs"
grep -q '^file lz ' "$work/foreign_pkg.layout" || fail "the layout takes no LZ entry from its file"
"$q7tool" ktc pack "$work/foreign_pkg" "$work/foreign_pkg_again.ktc" --layout "$work/foreign_pkg.layout" ||
  fail "ktc pack --layout"
cmp -s "$work/foreign_pkg.ktc" "$work/foreign_pkg_again.ktc" || fail "packing with the layout gave other bytes"
echo "laid-out package packed back"
