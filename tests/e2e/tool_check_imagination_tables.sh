#!/usr/bin/env bash
# q7tool check holds the picture dig's "imagination.dat" and the picture
# tables its problems name against the columns their classes read: whole
# tables pass; a picture table without its parameter column is named with
# the column, and a problem naming a picture table the package lacks is named.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

src="$work/src"
mkdir -p "$src/pkg"
problems='ラベル:LABEL	イメージデータ:LABEL[3]	[1]	[2]	プレイ時間[秒]:u16[3]	[1]	[2]	残り警告時間[秒]:u16[3]	[1]	[2]	横ピース数:u16[3]	[1]	[2]	縦ピース数:u16[3]	[1]	[2]	色数:u16[3]	[1]	[2]	間違い発言力ダメージ:u16[3]	[1]	[2]	１個消し連打数:u16	１個消しペナルティ[秒]:u16	問題文章テキスト番号:u16	背景画像:LABEL[3]	[1]	[2]'
row="dig000	pics	pics	PICTURES	90	90	90	30	30	30	12	12	12	8	8	8	4	4	4	1000	1000	1000	3	5	0	bg_dig000	bg_dig000	bg_dig000"
pack() {  # DIR PICTURE_HEADER PICTURE_ROWS: the tables packed as DIR/minigame/imagination/imagination_US.KTC
  rm -f "$src"/pkg/*
  printf '%s\n%s\n' "$problems" "$row" >"$src/imagination.tsv"
  printf '%s\n%b' "$2" "$3" >"$src/pics.tsv"
  "$q7tool" dat build "$src/imagination.tsv" "$src/pkg/imagination.dat" || fail "dat build imagination"
  "$q7tool" dat build "$src/pics.tsv" "$src/pkg/pics.dat" || fail "dat build pics"
  cp "$src/pkg/pics.dat" "$src/pkg/PICTURES.dat"
  mkdir -p "$1/minigame/imagination"
  "$q7tool" ktc pack "$src/pkg" "$1/minigame/imagination/imagination_US.KTC" || fail "ktc pack"
}

whole='イメージ名:LABEL	サイズ[piece]:u16	スコア:u16	パラメータ:LABEL'
rows='lamp_%s\t3\t0\t\nanchor\t4\t100\t\n'
pack "$work/good" "$whole" "$rows"
"$q7tool" check "$work/good" >"$work/good.out" 2>&1 || fail "check of good picture dig tables: $(cat "$work/good.out")"

pack "$work/bad" 'イメージ名:LABEL	サイズ[piece]:u16	スコア:u16' 'lamp_%s\t3\t0\nanchor\t4\t100\n'
"$q7tool" check "$work/bad" >"$work/bad.out" 2>/dev/null
status=$?
[ "$status" -eq 1 ] || fail "check of a picture table lacking a column exited $status: $(cat "$work/bad.out")"
grep -qF 'pics.dat: DigGameImageTable: lacks the column "パラメータ"' "$work/bad.out" ||
  fail "the missing column is not named: $(cat "$work/bad.out")"

row="dig000	pics	missing_pictures	pics	90	90	90	30	30	30	12	12	12	8	8	8	4	4	4	1000	1000	1000	3	5	0	bg	bg	bg"
pack "$work/absent" "$whole" "$rows"
"$q7tool" check "$work/absent" >"$work/absent.out" 2>/dev/null
[ $? -eq 1 ] || fail "check of a problem naming an absent picture table passed: $(cat "$work/absent.out")"
grep -qF 'names "missing_pictures.dat", which the package lacks' "$work/absent.out" ||
  fail "the absent picture table is not named: $(cat "$work/absent.out")"
echo "picture dig table check passed"
