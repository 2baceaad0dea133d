#!/usr/bin/env bash
# q7tool stx build and dump: a text form with Japanese texts, escapes, empty
# texts, comments and ids out of order builds a table whose dump is the sorted
# source without its comments; the dump builds the same bytes again, wide
# entries dump the same, a cut table or a faulty line is refused, and a table
# laid out by another writer comes back byte for byte.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

tab="$(printf '\t')"
cat >"$work/source.txt" <<SOURCE
# Menu texts (comments and blank lines are skipped)

300${tab}第一章「始まり」
100${tab}New game
0x65${tab}Continue\\nfrom the last save
4294967295${tab}最後の項目
102
103${tab}
   
104${tab}Tab\\there, backslash \\\\, lone CR \\r, control \\u0007, half \\uD800
105${tab}  spaces kept  
2147483648${tab}past the signed ids 😀
SOURCE

cat >"$work/expected.txt" <<EXPECTED
100${tab}New game
101${tab}Continue\\nfrom the last save
102${tab}
103${tab}
104${tab}Tab\\there, backslash \\\\, lone CR \\r, control \\u0007, half \\uD800
105${tab}  spaces kept  
300${tab}第一章「始まり」
2147483648${tab}past the signed ids 😀
4294967295${tab}最後の項目
EXPECTED

"$q7tool" stx build "$work/source.txt" "$work/a.stx" || fail "stx build"
"$q7tool" stx dump "$work/a.stx" >"$work/dump.txt" || fail "stx dump"
diff "$work/expected.txt" "$work/dump.txt" || fail "the dump differs from the sorted source"
"$q7tool" stx build "$work/dump.txt" "$work/b.stx" || fail "stx build of the dump"
cmp -s "$work/a.stx" "$work/b.stx" || fail "building the dump gave other bytes"

# The line break is stored as CR LF in UTF-16LE.
od -An -tx1 "$work/a.stx" | tr -d ' \n' | grep -q '65000d000a006600' || fail "no CR LF in the stored text"

"$q7tool" stx build "$work/source.txt" "$work/wide.stx" --entry-size 20 || fail "stx build --entry-size"
"$q7tool" stx dump "$work/wide.stx" >"$work/wide.txt" || fail "stx dump of wide entries"
diff "$work/expected.txt" "$work/wide.txt" || fail "wide entries dump differently"

size="$(stat -c %s "$work/a.stx")"
for cut in 10 40 $((size - 1)); do
  head -c "$cut" "$work/a.stx" >"$work/cut.stx"
  if "$q7tool" stx dump "$work/cut.stx" >/dev/null 2>"$work/cut.err"; then
    fail "a table cut to $cut bytes was dumped"
  fi
  [ -s "$work/cut.err" ] || fail "no message for a table cut to $cut bytes"
done

printf '1\tfine\n2\tbad \\q escape\n' >"$work/bad.txt"
if "$q7tool" stx build "$work/bad.txt" "$work/bad.stx" 2>"$work/bad.err"; then fail "a bad escape was built"; fi
grep -q "line 2" "$work/bad.err" || fail "the error does not name line 2"
printf '1\tone\n1\tagain\n' >"$work/twice.txt"
if "$q7tool" stx build "$work/twice.txt" "$work/twice.stx" 2>/dev/null; then fail "a repeated id was built"; fi

# A table laid out as another writer might (its own header, 12-byte entries
# with bytes of their own, texts in another order, a loose byte) dumps as its
# laid-out source and builds the same bytes; a text off its 2-byte boundary is
# refused with the reader's reason.
cat >"$work/laid_out.txt" <<SOURCE
#layout
#size 60
#header 464f524549474e0000000000
#entries 24 12
7${tab}@48:deadbeef${tab}b
3${tab}@52${tab}a
#bytes 57 ff
SOURCE
"$q7tool" stx build "$work/laid_out.txt" "$work/laid_out.stx" || fail "stx build of a laid-out table"
"$q7tool" stx dump "$work/laid_out.stx" >"$work/laid_out_dump.txt" || fail "stx dump of a laid-out table"
diff "$work/laid_out.txt" "$work/laid_out_dump.txt" || fail "the laid-out table dumps differently from its source"
"$q7tool" stx build "$work/laid_out_dump.txt" "$work/laid_out_again.stx" || fail "stx build of the laid-out dump"
cmp -s "$work/laid_out.stx" "$work/laid_out_again.stx" || fail "building the laid-out dump gave other bytes"
printf '#layout\n1\t@41\tx\n' >"$work/odd.txt"
if "$q7tool" stx build "$work/odd.txt" "$work/odd.stx" 2>"$work/odd.err"; then fail "a text off its boundary was built"; fi
grep -q "not on a 2-byte boundary" "$work/odd.err" || fail "no reason for a text off its boundary"
echo "stx round trip passed"
