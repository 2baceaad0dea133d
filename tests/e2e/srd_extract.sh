#!/usr/bin/env bash
# q7tool srd dump and srd extract over texture containers written by srd
# texture from a 48x20 PNG: the dump names the format, the size and the mip
# count the game reads; extract gives the picture back (exactly for the plain
# formats, within the block codec's error for BC3, the size for BC1); a texture
# whose level data is cut is refused, by name.
q7tool="$1"
png_pattern="$2"
. "$(dirname "$0")/script_common.sh"

"$png_pattern" make 48 20 "$work/banner.png" || fail "png_pattern make"
for case in "rgba8 --mips 6 0" "bgra8 --mips 6 0" "bc3 --mips 6 40" "bc1 - 1 255"; do
  set -- $case
  format="$1" mips="$3" tolerance="$4"
  option=""
  [ "$2" = --mips ] && option=--mips
  mkdir -p "$work/$format"
  cp "$work/banner.png" "$work/$format/banner.png"
  "$q7tool" srd texture "$work/$format/banner.png" "$work/$format/banner.srd" --format "$format" $option ||
    fail "srd texture $format"
  "$q7tool" srd dump "$work/$format/banner.srd" >"$work/$format.dump" || fail "srd dump $format"
  grep -q "^    texture $format, 48 x 20, mips $mips, array 1\$" "$work/$format.dump" ||
    fail "the dump of $format does not show its format, size and mips: $(cat "$work/$format.dump")"
  "$q7tool" srd extract "$work/$format/banner.srd" "$work/$format/out" || fail "srd extract $format"
  "$png_pattern" compare "$work/banner.png" "$work/$format/out/banner.png" "$tolerance" ||
    fail "the extracted $format picture differs"
done

# Level data cut short: the game refuses the item; dump says so, extract names it.
head -c 1000 "$work/rgba8/banner.srdv" >"$work/cut.srdv"
cp "$work/rgba8/banner.srd" "$work/cut.srd"
"$q7tool" srd dump "$work/cut.srd" | grep -q 'the game refuses this item' || fail "the dump reads a cut texture"
"$q7tool" srd extract "$work/cut.srd" "$work/cut_out" 2>"$work/cut.err" && fail "a cut texture was extracted"
grep -q '"banner"' "$work/cut.err" || fail "the refused texture is not named: $(cat "$work/cut.err")"
echo "srd dump and extract passed"
