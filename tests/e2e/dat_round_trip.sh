#!/usr/bin/env bash
# q7tool dat build and dump: a table with every column type (arrays, a column
# of count 0, an unknown type, a wider row, Japanese and escaped strings, the
# empty label) is built from its text form and dumped back unchanged; the dump
# builds the same bytes again; a cut table is refused; a table laid out by
# another writer comes back byte for byte.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

tab=$'\t'
{
  echo "# every column type"
  echo "#row_size 80"
  echo "ラベル:LABEL${tab}s8:s8${tab}u8:u8${tab}s16:s16${tab}u16:u16${tab}s32:s32${tab}u32:u32[3]${tab}[1]${tab}[2]${tab}f32:f32${tab}f64:f64${tab}参照:REFER${tab}ascii:ASCII${tab}表示名:UTF16${tab}blob:blob${tab}none:u16[0]${tab}score:2:s16"
  echo "chapter_1${tab}-128${tab}255${tab}-32768${tab}65535${tab}-2147483648${tab}0${tab}16777215${tab}4294967295${tab}1.5${tab}-0.1${tab}chapter_2${tab}script/ch1.txt${tab}第一章${tab}7${tab}-1"
  echo "chapter_2${tab}127${tab}0${tab}32767${tab}0${tab}2147483647${tab}1${tab}2${tab}3${tab}3.4028235e+38${tab}1e-300${tab}chapter_1${tab}tab\\there${tab}line\\nbreak \\\\ \\uD800 😀${tab}65535${tab}0"
  echo "${tab}0${tab}0${tab}0${tab}0${tab}0${tab}0${tab}0${tab}0${tab}0${tab}0${tab}${tab}${tab}${tab}0${tab}0"
} >"$work/table.tsv"
# The dump writes what it reads minus the comment: compare against that.
grep -v '^# every' "$work/table.tsv" >"$work/expected.tsv"

"$q7tool" dat build "$work/table.tsv" "$work/table.dat" || fail "dat build"
"$q7tool" dat dump "$work/table.dat" >"$work/dump.tsv" || fail "dat dump"
diff "$work/expected.tsv" "$work/dump.tsv" || fail "the dump differs from the source"
"$q7tool" dat build "$work/dump.tsv" "$work/again.dat" || fail "dat build of the dump"
cmp -s "$work/table.dat" "$work/again.dat" || fail "the dump builds other bytes"

# Faults: a cut table, a cell that does not fit its type, a row of too few cells.
head -c 100 "$work/table.dat" >"$work/cut.dat"
if "$q7tool" dat dump "$work/cut.dat" >/dev/null 2>"$work/cut.err"; then fail "a cut table was dumped"; fi
[ "$(wc -l <"$work/cut.err")" -eq 1 ] || fail "a cut table gives other than one line: $(cat "$work/cut.err")"
grep -q "cut.dat: not a readable data table: .* cut short" "$work/cut.err" || fail "no reason for a cut table: $(cat "$work/cut.err")"
printf 'v:u8\n256\n' >"$work/range.tsv"
if "$q7tool" dat build "$work/range.tsv" "$work/range.dat" 2>"$work/range.err"; then fail "256 was taken as a u8"; fi
grep -q "row 1" "$work/range.err" || fail "no row named for a value out of range"
printf 'a:u8\tb:u8\n1\n' >"$work/short.tsv"
if "$q7tool" dat build "$work/short.tsv" "$work/short.dat" 2>"$work/short.err"; then fail "a short row was taken"; fi
grep -q "line 2" "$work/short.err" || fail "no line named for a short row"

# A table laid out as another writer might (the pool out of order with a text
# stored twice, a row naming the second copy, row padding, a pad byte before
# the UTF-16 pool, bytes after the pools) dumps as its laid-out source and
# builds the same bytes; a label beyond the pool is refused with one line.
cat >"$work/laid_out.tsv" <<SOURCE
#layout
#row_size 6
#string${tab}second
#string${tab}first
#string${tab}first
#wide${tab}ワ
#wide_pad 5a
#trailing 0a0b
k:LABEL${tab}w:UTF16
first${tab}ワ${tab}pad=00ff
@2${tab}ワ
SOURCE
"$q7tool" dat build "$work/laid_out.tsv" "$work/laid_out.dat" || fail "dat build of a laid-out table"
"$q7tool" dat dump "$work/laid_out.dat" >"$work/laid_out_dump.tsv" || fail "dat dump of a laid-out table"
diff "$work/laid_out.tsv" "$work/laid_out_dump.tsv" || fail "the laid-out table dumps differently from its source"
"$q7tool" dat build "$work/laid_out_dump.tsv" "$work/laid_out_again.dat" || fail "dat build of the laid-out dump"
cmp -s "$work/laid_out.dat" "$work/laid_out_again.dat" || fail "building the laid-out dump gave other bytes"
printf '#layout\nk:LABEL\n@3\n' >"$work/beyond.tsv"
if "$q7tool" dat build "$work/beyond.tsv" "$work/beyond.dat" 2>"$work/beyond.err"; then fail "a label beyond the pool was built"; fi
[ "$(wc -l <"$work/beyond.err")" = 1 ] || fail "a label beyond the pool gives other than one line"
grep -q "label @3 is beyond the 8-bit pool" "$work/beyond.err" || fail "no reason for a label beyond the pool"
echo "dat round trip passed"
