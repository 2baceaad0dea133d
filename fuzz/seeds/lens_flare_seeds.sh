#!/usr/bin/env bash
# Seeds of lens_flare_tables_fuzz: the lamp flare's two tables
# (content/screen_effect/lensflare00), built by q7tool dat build, framed as
# the target reads them (the parts table's length as four little-endian
# bytes, the parts table, the texture table); that input cut at half its
# length, the tables swapped, and a parts table naming a texture row past
# the table.
# Usage: lens_flare_seeds.sh Q7TOOL SOURCE_DIR CORPUS_DIR
set -eu
q7tool="$1" source="$2" out="$3/lens_flare_tables_fuzz"
src="$source/content/screen_effect/lensflare00"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$q7tool" dat build "$src/parts.tsv" "$work/parts.dat"
"$q7tool" dat build "$src/texture.tsv" "$work/texture.dat"
# A sixth row naming texture row 7 of 4.
{ cat "$src/parts.tsv"; printf '7\t50\t100\t200\t×\n'; } >"$work/past.tsv"
"$q7tool" dat build "$work/past.tsv" "$work/past.dat"
frame() {
  local n
  n=$(wc -c <"$1")
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $((n >> 8 & 255)) $((n >> 16 & 255)) $((n >> 24 & 255)))"
  cat "$1" "$2"
}
frame "$work/parts.dat" "$work/texture.dat" >"$out/lamp.bin"
frame "$work/texture.dat" "$work/parts.dat" >"$out/swapped.bin"
frame "$work/past.dat" "$work/texture.dat" >"$out/part_past_table.bin"
size=$(wc -c <"$out/lamp.bin")
head -c $((size / 2)) "$out/lamp.bin" >"$out/lamp_cut.bin"
