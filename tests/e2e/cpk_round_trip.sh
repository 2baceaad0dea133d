#!/usr/bin/env bash
# q7tool cpk pack, list and unpack over a tree of a few hundred files of every
# kind (text, random bytes, zero runs, empty files, nested folders, mixed-case
# names): the unpacked tree must be byte-identical, the listing must show every
# entry with its ID, sizes and path, and a cut archive must be refused.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

make_tree() {
  local root="$1"
  mkdir -p "$root"
  local i dir
  for i in $(seq 0 299); do
    case $((i % 4)) in
      0) dir="$root" ;;
      1) dir="$root/Sub$((i % 7))" ;;
      2) dir="$root/Sub$((i % 7))/deeper/Level$((i % 3))" ;;
      3) dir="$root/MixedCase/x$((i % 5))" ;;
    esac
    mkdir -p "$dir"
    case $((i % 5)) in
      0) seq 1 $((i * 7 + 1)) | sed 's/^/a line of text, number /' >"$dir/Text_$i.txt" ;;
      1) head -c $((i * 131 + 1)) /dev/urandom >"$dir/random$i.BIN" ;;
      2) head -c $((i * 977 + 300)) /dev/zero >"$dir/Zeros$i.dat" ;;
      3) : >"$dir/empty$i" ;;
      4) { head -c $((i * 13)) /dev/urandom; head -c 5000 /dev/zero; seq 1 $i; } >"$dir/Mixed$i.Bin" ;;
    esac
  done
}

# Every file of the tree must be listed with an ID and its size, and nothing
# else; prints the number of entries stored compressed (stored size < size).
check_listing() {
  local tree="$1" listing="$2"
  (cd "$tree" && find . -type f -printf '%P %s\n') >"$work/manifest"
  awk '
    NR == FNR { size[$1] = $2; files++; next }
    FNR <= 2 { next }
    function fail(text) { print "FAIL: " text; bad = 1; exit 1 }
    NF != 4 || $1 !~ /^[0-9]+$/ || $3 !~ /^[0-9]+$/ { fail("bad listing line: " $0) }
    !($4 in size) || ($4 in seen) { fail("\"" $4 "\" is listed but not in the tree, or listed twice") }
    size[$4] != $2 { fail("\"" $4 "\" listed with size " $2 ", not " size[$4]) }
    { seen[$4] = 1; entries++; if ($3 + 0 < $2 + 0) compressed++ }
    END {
      if (bad) exit 1
      if (entries != files) { print "FAIL: " entries " entries listed for " files " files"; exit 1 }
      print compressed + 0
    }' "$work/manifest" "$listing"
}

round_trip() {
  local name="$1"
  shift
  local archive="$work/$name.cpk"
  "$q7tool" cpk pack "$work/tree" "$archive" "$@" || fail "$name: pack failed"
  "$q7tool" cpk list "$archive" >"$work/$name.list" || fail "$name: list failed"
  compressed="$(check_listing "$work/tree" "$work/$name.list")" || { echo "$compressed"; exit 1; }
  "$q7tool" cpk unpack "$archive" "$work/$name.out" || fail "$name: unpack failed"
  diff -r "$work/tree" "$work/$name.out" || fail "$name: the unpacked tree differs"
}

make_tree "$work/tree"

round_trip compressed --compress
[ "$compressed" -gt 0 ] || fail "no entry is stored compressed"
echo "compressed: $(find "$work/tree" -type f | wc -l) files, $compressed stored compressed"

round_trip plain --align 16
[ "$compressed" -eq 0 ] || fail "$compressed entries stored compressed without --compress"
grep -q 'align 16$' "$work/plain.list" || fail "the listing does not give align 16"

# The mount goes through header, table requests and reads to "mounted".
"$q7tool" cpk list --verbose "$work/compressed.cpk" | head -1 | grep -q '^mount states: 4 .* 26$' ||
  fail "--verbose does not show the mount states"

# A cut archive: list fails with a non-zero exit and one line on standard error.
size="$(stat -c %s "$work/compressed.cpk")"
for cut in $((size / 2)) 1000; do
  head -c "$cut" "$work/compressed.cpk" >"$work/cut.cpk"
  "$q7tool" cpk list "$work/cut.cpk" >/dev/null 2>"$work/cut.err" && fail "list of a cut archive ($cut bytes) succeeded"
  [ "$(wc -l <"$work/cut.err")" = 1 ] || { cat "$work/cut.err"; fail "not one error line for the archive cut to $cut bytes"; }
  # The line is for the archive's user: no internal error code or reporting part.
  grep -qE "E[0-9]{6,}|::" "$work/cut.err" && fail "an internal code in the line for $cut bytes: $(cat "$work/cut.err")"
  "$q7tool" cpk unpack "$work/cut.cpk" "$work/cut.out" 2>/dev/null && fail "unpack of a cut archive ($cut bytes) succeeded"
done
grep -qF "cut short" "$work/cut.err" || fail "the archive cut to 1000 bytes is not called cut short: $(cat "$work/cut.err")"
echo "cut archives refused"

# An archive another writer laid out (bytes after the content, a header byte
# the reader skips) unpacks with its layout and packs back to the same bytes;
# a changed file is refused with the line that names it.
cp "$work/compressed.cpk" "$work/foreign.cpk"
printf '\7' | dd of="$work/foreign.cpk" bs=1 seek=6 conv=notrunc 2>/dev/null
printf 'tail of another writer' >>"$work/foreign.cpk"
"$q7tool" cpk unpack "$work/foreign.cpk" "$work/foreign.out" --layout "$work/foreign.layout" || fail "unpack --layout"
diff -r "$work/tree" "$work/foreign.out" || fail "the tree unpacked with a layout differs"
grep -q '^file layla ' "$work/foreign.layout" || fail "the layout takes no compressed entry from its file"
"$q7tool" cpk pack "$work/foreign.out" "$work/foreign_again.cpk" --layout "$work/foreign.layout" || fail "pack --layout"
cmp -s "$work/foreign.cpk" "$work/foreign_again.cpk" || fail "packing with the layout gave other bytes"
changed="$(grep -m1 '^file raw ' "$work/foreign.layout" | cut -d' ' -f4-)"
printf 'x' >>"$work/foreign.out/$changed"
"$q7tool" cpk pack "$work/foreign.out" "$work/changed.cpk" --layout "$work/foreign.layout" 2>"$work/changed.err" &&
  fail "a changed file packed with the layout"
grep -q "changed files build without a layout" "$work/changed.err" || fail "no reason for the changed file"
echo "laid-out archive packed back"
