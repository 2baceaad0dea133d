#!/usr/bin/env bash
# q7tool wrd build and dump: a script with labels, sub-labels, condition lists,
# raw numbers, quoted texts and strings builds an image whose dump is the
# source in the printed form; the dump builds the same bytes again, a "$CMP"
# container of the image dumps the same, a faulty line is named with its file
# and line, a script laid out by another writer comes back byte for byte, and
# a cut image is refused with one line.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

cat >"$work/source.txt" <<'SOURCE'
; the first scene
label lab_Start
  FLG on flgTexWindow
  IFF flgMet == on && flgDay2 != off   ; the closing word is added
  JMN 1
  WRK wkCount += 1
  IFW wkCount B_ -1
  JMP lab_Start
sublabel 1
  LOC 12
  SUB "c01/c01_000" lab_Top
  CHN "two words"
string "最初の行\n二行目"
SOURCE

cat >"$work/expected.txt" <<'EXPECTED'
label lab_Start
    FLG on flgTexWindow
    IFF flgMet == on && flgDay2 != off
    JMN 1
    WRK wkCount += 1
    IFW wkCount B_ -1
    JMP lab_Start
sublabel 1
    LOC 12
    SUB c01/c01_000 lab_Top
    CHN "two words"
string "最初の行\n二行目"
EXPECTED

"$q7tool" wrd build "$work/source.txt" "$work/a.wrd" || fail "wrd build"
"$q7tool" wrd dump "$work/a.wrd" >"$work/dump.txt" || fail "wrd dump"
diff "$work/expected.txt" "$work/dump.txt" || fail "the dump differs from the source's printed form"
"$q7tool" wrd build "$work/dump.txt" "$work/b.wrd" || fail "wrd build of the dump"
cmp -s "$work/a.wrd" "$work/b.wrd" || fail "building the dump gave other bytes"

"$q7tool" cmp pack "$work/a.wrd" "$work/a.cmp" || fail "cmp pack"
"$q7tool" wrd dump "$work/a.cmp" >"$work/cmp.txt" || fail "wrd dump of a \$CMP container"
diff "$work/expected.txt" "$work/cmp.txt" || fail "the container dumps differently"

printf 'LOG\nJMP lab_Nowhere\n' >"$work/bad.txt"
if "$q7tool" wrd build "$work/bad.txt" "$work/bad.wrd" 2>"$work/bad.err"; then fail "an undefined label was built"; fi
grep -qF "$work/bad.txt:2: undefined label \"lab_Nowhere\"" "$work/bad.err" || fail "no file and line: $(cat "$work/bad.err")"
[ ! -e "$work/bad.wrd" ] || fail "a failed build wrote its output"

# A script laid out as another writer might (a label name twice, a jump to
# nothing, a name with a quote and a control byte, tables out of order with
# bytes between them) dumps as its laid-out source and builds the same bytes.
cat >"$work/laid_out.txt" <<'SOURCE'
layout
label @0
    JMP lab_Gone
label @1
    CHN "q\"\x01"
sublabels
bytes
    AA BB
strings
    "s" odd 0x41
params
    lab_Gone
    "q\"\x01"
labels
    lab_A
    lab_A
positions
    4
    12
SOURCE
"$q7tool" wrd build "$work/laid_out.txt" "$work/c.wrd" || fail "wrd build of a laid-out source"
"$q7tool" wrd dump "$work/c.wrd" >"$work/c.txt" || fail "wrd dump of a laid-out script"
diff "$work/laid_out.txt" "$work/c.txt" || fail "the laid-out script dumps differently from its source"
"$q7tool" wrd build "$work/c.txt" "$work/d.wrd" || fail "wrd build of the laid-out dump"
cmp -s "$work/c.wrd" "$work/d.wrd" || fail "building the laid-out dump gave other bytes"
printf 'layout\nsublabels\npositions\n    0\nlabels at 4000 count 1\n' >"$work/far.txt"
if "$q7tool" wrd build "$work/far.txt" "$work/far.wrd" 2>"$work/far.err"; then fail "a table past the file was built"; fi
grep -qF "$work/far.txt:5: the reader refuses the file" "$work/far.err" || fail "no file and line: $(cat "$work/far.err")"

head -c 40 "$work/a.wrd" >"$work/cut.wrd"
if "$q7tool" wrd dump "$work/cut.wrd" >"$work/cut.txt" 2>"$work/cut.err"; then fail "a cut image was dumped"; fi
[ "$(wc -l <"$work/cut.err")" = 1 ] || fail "a cut image gives other than one line: $(cat "$work/cut.err")"
echo "wrd round trip passed"
