#!/usr/bin/env bash
# q7tool font build and dump on DejaVu Sans: the characters of a list and of
# a folder's text tables, in each glyph format; the dump shows the header, the
# character count and the glyph records, and q7tool check reads the pair; a
# font file cut short, a block whose counts run past it, an atlas smaller than
# its glyphs and a missing atlas are refused with one line; bad options and a
# file that is no font fail the build; characters the font lacks come from a
# fallback font.
q7tool="$1"
font="$2"
fallback="$3"  # a font with what DejaVu Sans lacks
. "$(dirname "$0")/script_common.sh"
unset Q7_FONT_FALLBACK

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

# The dump: the texture, the block's header, the count, the first records.
"$q7tool" font dump "$work/r8/q7_font00" >"$work/dump.txt" || fail "font dump"
grep -qx 'texture "q7_font00": r8 [0-9]*x[0-9]*, 1 level(s)' "$work/dump.txt" || fail "no texture line: $(cat "$work/dump.txt")"
grep -q '^block: version 6, .*base size 24, padding 4' "$work/dump.txt" || fail "no header line: $(cat "$work/dump.txt")"
# The nine characters of "Quorava 42", lam, alef, beh and fatha, and the shaping forms
# lam, alef and beh bring: 4 + 2 + 4 forms and the lam-alef ligature's two.
grep -qx 'characters: 25' "$work/dump.txt" || fail "not 25 characters: $(cat "$work/dump.txt")"
grep -q "^U+0020: x 0 y 0, 0x0, " "$work/dump.txt" || fail "no space record: $(cat "$work/dump.txt")"
"$q7tool" font dump "$work/r8/q7_font00.stx" --all >"$work/all.txt" || fail "font dump --all"
[ "$(grep -c '^U+' "$work/all.txt")" -eq 25 ] || fail "--all does not list 25 glyphs"
grep -q "^U+FEFB: .*anchors base 2 mark 0, class 0" "$work/all.txt" || fail "no lam-alef class: $(cat "$work/all.txt")"
grep -q "^U+064E: .*anchors base 1 mark 1" "$work/all.txt" || fail "the fatha has no anchors: $(cat "$work/all.txt")"

# Every character of the texts (escapes read), none of the other files.
"$q7tool" font build "$font" "$work/texts" --texts "$work/content" || fail "font build --texts"
"$q7tool" font dump "$work/texts" --all | grep '^U+' | cut -d: -f1 | tr '\n' ' ' >"$work/texts.txt"
[ "$(cat "$work/texts.txt")" = "U+003F '?' U+005A 'Z' U+0074 't' U+00E9 " ] ||
  fail "the texts' characters: $(cat "$work/texts.txt")"
"$q7tool" font build "$font" "$work/none" --texts "$work/content/other" 2>"$work/none.err" &&
  fail "a folder without text tables was built"
grep -q "no text tables" "$work/none.err" || fail "no word of the missing text tables: $(cat "$work/none.err")"

# Characters the font lacks are left out with a word on standard error.
printf 'A日本' >"$work/cjk.txt"
"$q7tool" font build "$font" "$work/cjk" --chars "$work/cjk.txt" 2>"$work/cjk.err" || fail "font build of CJK"
grep -q "2 characters are not in" "$work/cjk.err" || fail "no word of the missing characters: $(cat "$work/cjk.err")"
# A fallback font has them: named with --fallback or in Q7_FONT_FALLBACK (a
# list, whose files that are missing are refused).
"$q7tool" font build "$font" "$work/cjk" --chars "$work/cjk.txt" --fallback "$fallback" 2>"$work/cjk.err" ||
  fail "font build with a fallback: $(cat "$work/cjk.err")"
[ ! -s "$work/cjk.err" ] || fail "font build with a fallback said: $(cat "$work/cjk.err")"
"$q7tool" font dump "$work/cjk" | grep -q "^characters: 3$" || fail "the fallback's characters are not in the font"
Q7_FONT_FALLBACK="$fallback" "$q7tool" font build "$font" "$work/cjk" --chars "$work/cjk.txt" 2>"$work/cjk.err" ||
  fail "font build with Q7_FONT_FALLBACK: $(cat "$work/cjk.err")"
[ ! -s "$work/cjk.err" ] || fail "font build with Q7_FONT_FALLBACK said: $(cat "$work/cjk.err")"
Q7_FONT_FALLBACK="$work/absent.ttf:$fallback" "$q7tool" font build "$font" "$work/cjk" --chars "$work/cjk.txt" \
  2>"$work/cjk.err" && fail "a missing fallback font was taken"
grep -q "absent.ttf" "$work/cjk.err" || fail "the missing fallback is not named: $(cat "$work/cjk.err")"

# Damaged font files: one line on standard error, a failing status.
refused_dump() {
  local what="$1"
  if "$q7tool" font dump "$work/bad" >/dev/null 2>"$work/refused.err"; then fail "$what was dumped"; fi
  [ "$(wc -l <"$work/refused.err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/refused.err")"
  grep -q "$2" "$work/refused.err" || fail "$what: $(cat "$work/refused.err")"
}
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
patch32() { printf "$(le32 "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
good="$work/r8/q7_font00"
# The texture item's "$RSI" data starts at 64; its first data location names the block inside it.
block=$((64 + $(od -An -tu4 -j80 -N4 "$good.stx")))
block_end=$((block + $(od -An -tu4 -j84 -N4 "$good.stx")))
for cut in 40 100 $((block + 20)) $((block_end - 1)); do
  head -c "$cut" "$good.stx" >"$work/bad.stx" && cp "$good.srdv" "$work/bad.srdv"
  refused_dump "a font file cut to $cut bytes" "q7tool: "
done
cp "$good.stx" "$work/bad.stx" && patch32 "$work/bad.stx" $((block + 0x14)) 100000
refused_dump "a glyph count past the records" "glyph"
cp "$good.stx" "$work/bad.stx" && patch32 "$work/bad.stx" $((block + 0x08)) 4000000000
refused_dump "a code-point count past the data" "bitmap"
# The texture record's width and height (at 38 and 40) made 16 x 16: the atlas is smaller than its glyphs.
cp "$good.stx" "$work/bad.stx" && patch32 "$work/bad.stx" 38 $((16 | 16 << 16))
refused_dump "a glyph texture smaller than its records" "outside the 16x16 glyph texture"
rm "$work/bad.srdv"
refused_dump "a font file without its atlas" "bad.srdv"
mkdir -p "$work/badcheck"
cp "$good.stx" "$work/badcheck/q7_font00.stx" && patch32 "$work/badcheck/q7_font00.stx" $((block + 0x14)) 100000
cp "$good.srdv" "$work/badcheck/q7_font00.srdv"
if "$q7tool" check "$work/badcheck" >"$work/check.out" 2>/dev/null; then fail "check passed a damaged font"; fi
grep -q "^q7_font00.stx: font file: " "$work/check.out" || fail "check: $(cat "$work/check.out")"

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
# A font unpacks with its layout, its atlas level as a file, and packs back to
# the same two files; one whose atlas has bytes after the level too.
for format in r8 bc1; do
  "$q7tool" font unpack "$work/$format/q7_font00" "$work/layout_$format" --layout "$work/$format.layout" ||
    fail "font unpack --layout ($format)"
  "$q7tool" font pack "$work/again_$format" --layout "$work/$format.layout" "$work/layout_$format" ||
    fail "font pack --layout ($format)"
  cmp -s "$work/$format/q7_font00.stx" "$work/again_$format.stx" || fail "the $format font's .stx differs"
  cmp -s "$work/$format/q7_font00.srdv" "$work/again_$format.srdv" || fail "the $format font's .srdv differs"
done
cp "$work/r8/q7_font00.stx" "$work/foreign.stx"
cp "$work/r8/q7_font00.srdv" "$work/foreign.srdv"
printf 'after the atlas' >>"$work/foreign.srdv"
"$q7tool" font unpack "$work/foreign" "$work/layout_foreign" --layout "$work/foreign.layout" || fail "font unpack foreign"
"$q7tool" font pack "$work/foreign_again" --layout "$work/foreign.layout" "$work/layout_foreign" ||
  fail "font pack foreign"
cmp -s "$work/foreign.srdv" "$work/foreign_again.srdv" || fail "the foreign font's .srdv differs"
echo "font tool passed"
