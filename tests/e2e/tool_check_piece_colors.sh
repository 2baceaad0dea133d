#!/usr/bin/env bash
# q7tool check holds the dig grid's "piece_colors.dat" against the columns
# its class reads: the table as the writer of our piece pictures makes it
# passes; the same table without its alpha column is named with the column.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

src="$work/src"
mkdir -p "$src/pkg" "$work/good/minigame/imagination" "$work/bad/minigame/imagination"
header='ラベル:LABEL	R(0～255):u8	G(0～255):u8	B(0～255):u8'
row='ピース１ベース	255	120	120'
pack() {  # DIR TSV: the table built and packed as DIR/minigame/imagination/imagination_US.KTC
  rm -f "$src"/pkg/*
  "$q7tool" dat build "$2" "$src/pkg/piece_colors.dat" || fail "dat build $2"
  "$q7tool" ktc pack "$src/pkg" "$1/minigame/imagination/imagination_US.KTC" || fail "ktc pack"
}

printf '%s\tA(0～255):u8\n%s\t255\n' "$header" "$row" >"$src/good.tsv"
pack "$work/good" "$src/good.tsv"
"$q7tool" check "$work/good" >"$work/good.out" 2>&1 || fail "check of a good colour table: $(cat "$work/good.out")"

printf '%s\n%s\n' "$header" "$row" >"$src/bad.tsv"
pack "$work/bad" "$src/bad.tsv"
"$q7tool" check "$work/bad" >"$work/bad.out" 2>/dev/null
status=$?
[ "$status" -eq 1 ] || fail "check of a colour table lacking a column exited $status: $(cat "$work/bad.out")"
grep -qF 'piece_colors.dat: PieceColorsTable: lacks the column "A(0～255)"' "$work/bad.out" ||
  fail "the missing column is not named: $(cat "$work/bad.out")"
echo "piece colour table check passed"
