#!/usr/bin/env bash
# q7tool check holds the anagram's tables against the columns their classes
# read: a stage package with "anagram.dat", the answer file and background key
# table it names, and "spot.dat" passes; the same tables each lacking a column
# are named with the column, and a stage naming a file the package lacks is
# named too.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

src="$work/src"
good="$work/good"
bad="$work/bad"
mkdir -p "$src/pkg" "$good/minigame/anagram" "$bad/minigame/anagram"

stage_header='ラベル:LABEL	プレイ時間[秒]:u16	警告時間[秒]:u16	解答ミスダメージ:u16[3]	[1]	[2]	同時出現種類数:u16	同時出現個数:u16	解答文章データ:ASCII	問題文章テキスト番号:u16	移動速度:f32[3]	[1]	[2]	背景:ASCII	文字回転鏡像許可:s16[3]	[1]	[2]	スポット開始に必要な精神力:u16[3]	[1]	[2]	スポット開始で消費する精神力:u16[3]	[1]	[2]	スポット継続で消費する精神力:u16[3]	[1]	[2]'
stage_row='stage000	60	10	1	2	3	2	4	answer000.dat	0	1	2	3	bg_test	0	0	0	1	2	3	1	2	3	1	2	3'
pack() {  # DIR: the tables of $src/pkg built and packed as DIR/minigame/anagram/anagram_US.KTC
  local tsv
  rm -f "$src"/pkg/*.dat
  for tsv in "$src"/*.tsv; do
    "$q7tool" dat build "$tsv" "$src/pkg/$(basename "$tsv" .tsv).dat" || fail "dat build $tsv"
  done
  "$q7tool" ktc pack "$src/pkg" "$1/minigame/anagram/anagram_US.KTC" || fail "ktc pack"
}

printf '%s\n%s\n' "$stage_header" "$stage_row" >"$src/anagram.tsv"
printf '文字:UTF16\t表示前:UTF16\tX_Offset:u16\tパラメータ:ASCII\nA\tA\t0\t\nB\tB\t100\t\n' >"$src/answer000.tsv"
printf '時間[frame]:u16\t基本のＢＧ:LABEL\tかぶせるＢＧ:LABEL\tかぶせるα値（０～１）:f32\n60\ta\tb\t1\n' >"$src/bg_test.tsv"
printf 'ラベル:LABEL\t最小半径[dot]:u16\t最大半径[dot]:u16\t初期速度[dot/s]:f32\tしぼむ速度[dot/s]:f32\nスキルなし\t0\t500\t600\t600\n' >"$src/spot.tsv"
pack "$good"
"$q7tool" check "$good" >"$work/good.out" 2>&1 || fail "check of good tables: $(cat "$work/good.out")"

# Each table lacking a column its class reads; the stage's own "警告時間[秒]" too.
printf '%s\n%s\n' "${stage_header/警告時間\[秒\]:u16	/}" "${stage_row/	10	/	}" >"$src/anagram.tsv"
printf '文字:UTF16\tX_Offset:u16\tパラメータ:ASCII\nA\t0\t\nB\t100\t\n' >"$src/answer000.tsv"
printf '時間[frame]:u16\t基本のＢＧ:LABEL\tかぶせるＢＧ:LABEL\n60\ta\tb\n' >"$src/bg_test.tsv"
printf 'ラベル:LABEL\t最小半径[dot]:u16\t最大半径[dot]:u16\t初期速度[dot/s]:f32\nスキルなし\t0\t500\t600\n' >"$src/spot.tsv"
pack "$bad"
"$q7tool" check "$bad" >"$work/bad.out" 2>/dev/null
status=$?
[ "$status" -eq 1 ] || fail "check of tables lacking columns exited $status: $(cat "$work/bad.out")"
for expected in 'anagram.dat: AnagramTable: lacks the column "警告時間[秒]"' \
                'answer000.dat: AnagramAnswerTable: lacks the column "表示前"' \
                'bg_test.dat: CatchGameBgAnmTable: lacks the column "かぶせるα値（０～１）"' \
                'spot.dat: CatchGameSpotTable: lacks the column "しぼむ速度[dot/s]"'; do
  grep -qF "$expected" "$work/bad.out" || fail "not named: $expected: $(cat "$work/bad.out")"
done

# A stage naming an answer file the package lacks.
rm "$src/answer000.tsv"
rm -rf "$bad"/minigame
mkdir -p "$bad/minigame/anagram"
pack "$bad"
"$q7tool" check "$bad" >"$work/missing.out" 2>/dev/null && fail "a missing answer file passed"
grep -qF 'names "answer000.dat", which the package lacks' "$work/missing.out" ||
  fail "the missing answer file is not named: $(cat "$work/missing.out")"
echo "table check passed"
