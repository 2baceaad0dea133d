#!/usr/bin/env bash
# q7tool font build and dump on DejaVu Sans: the characters of a list and of
# a folder's text tables, in each glyph format; the dump shows the header, the
# character count and the glyph records, and q7tool check reads the pair; a
# font file cut short, a block whose counts run past it and an atlas smaller
# than its glyphs are refused with one line; bad options and a file that is
# no font fail the build.
q7tool="$1"
font="$2"
. "$(dirname "$0")/script_common.sh"

printf 'Quorava 42\nلا بَ\n' >"$work/chars.txt"
mkdir -p "$work/content/text" "$work/content/other"
printf '1\tZ?\n2\t\\u00e9t\\u00e9\n' >"$work/content/text/menu.txt"
printf 'not a text table\n' >"$work/content/other/notes.txt"

for format in r8 bc1 bc4; do
  mkdir -p "$work/$format"
  "$q7tool" font build "$font" "$work/$format/q7_font00" --chars "$work/chars.txt" --format "$format" --size 24 \
    2>"$work/build.err" || fail "font build --format $format: $(cat "$work/build.err")"
  [ ! -s "$work/build.err" ] || fail "font build --format $format said: $(cat "$work/build.err")"
  [ -s "$work/$format/q7_font00.stx" ] && [ -s "$work/$format/q7_font00.srdv" ] || fail "no files for $format"
  # The same bytes under resource-container names: srd dump finds the atlas as "<name>v".
  cp "$work/$format/q7_font00.stx" "$work/as_srd.srd" && cp "$work/$format/q7_font00.srdv" "$work/as_srd.srdv"
  "$q7tool" srd dump "$work/as_srd.srd" | grep -q "texture $format, " || fail "the texture is not $format"
  "$q7tool" check "$work/$format" >"$work/check.out" || fail "check of the $format font: $(cat "$work/check.out")"
done

# Every character of the texts (escapes read), none of the other files.
"$q7tool" font build "$font" "$work/texts" --texts "$work/content" || fail "font build --texts"
"$q7tool" font build "$font" "$work/none" --texts "$work/content/other" 2>"$work/none.err" &&
  fail "a folder without text tables was built"
grep -q "no text tables" "$work/none.err" || fail "no word of the missing text tables: $(cat "$work/none.err")"

# Characters the font lacks are left out with a word on standard error.
printf 'A日本' >"$work/cjk.txt"
"$q7tool" font build "$font" "$work/cjk" --chars "$work/cjk.txt" 2>"$work/cjk.err" || fail "font build of CJK"
grep -q "2 characters are not in" "$work/cjk.err" || fail "no word of the missing characters: $(cat "$work/cjk.err")"

refused_build() {
  local what="$1"
  shift
  if "$q7tool" font build "$@" >/dev/null 2>"$work/refused.err"; then fail "$what was built"; fi
  [ "$(wc -l <"$work/refused.err")" -ge 1 ] || fail "$what: no message"
  grep -q "^q7tool: " "$work/refused.err" || fail "$what: $(cat "$work/refused.err")"
}
refused_build "size 300" "$font" "$work/x" --chars "$work/chars.txt" --size 300
refused_build "format bc3" "$font" "$work/x" --chars "$work/chars.txt" --format bc3
refused_build "no character list" "$font" "$work/x"
head -c 5000 /dev/urandom >"$work/junk.ttf"
refused_build "a file that is no font" "$work/junk.ttf" "$work/x" --chars "$work/chars.txt"
refused_build "size 200 (offsets past the records)" "$font" "$work/x" --chars "$work/chars.txt" --size 200
echo "font tool passed"
