#!/usr/bin/env bash
# q7tool place dump gives the stage settings the game builds from setting
# tables dat build wrote: a table of every kind gives the expected lines
# (numbers within 1e-3), and each of the sample game's tables a line per row
# of every kind the settings list plus the six single records. place check
# takes them and refuses damaged tables in one line.
q7tool="$1"
content="$2"
. "$(dirname "$0")/script_common.sh"
data="$(dirname "$0")/../data/place"

# Same lines, the same words, numbers within 1e-3.
same_lines() {
  awk 'NR == FNR { want[FNR] = $0; n = FNR; next }
       { got[FNR] = $0; m = FNR }
       END {
         if (n != m) { print "lines: expected " n ", got " m; exit 1 }
         for (i = 1; i <= n; ++i) {
           a = split(want[i], w, " "); b = split(got[i], g, " ")
           bad = a != b
           for (k = 1; k <= a && !bad; ++k) {
             if (w[k] ~ /^-?[0-9.]+$/ && g[k] ~ /^-?[0-9.]+$/) { d = w[k] - g[k]; bad = d > 0.001 || d < -0.001 }
             else bad = w[k] != g[k]
           }
           if (bad) { print "line " i ": expected: " want[i]; print "line " i ": got:      " got[i]; exit 1 }
         }
       }' "$1" "$2"
}

"$q7tool" dat build "$data/every_kind.tsv" "$work/every_kind.dat" || fail "dat build every_kind.tsv"
"$q7tool" place check "$work/every_kind.dat" || fail "place check refused every_kind.dat"
"$q7tool" place dump "$work/every_kind.dat" >"$work/every_kind.txt" || fail "place dump every_kind.dat"
same_lines "$data/every_kind.dump" "$work/every_kind.txt" || fail "every_kind.dat's dump differs (above)"

lists="開始位置 注視点座標 出現カメラアニメ キャラ キャラルート オブジェクト オブジェクトカメラ 透過オブジェクト 背景オブジェクト
自動移動ポイント エリア判定 環境光 平行光源 影 レンズフレア 6章砂塵：上エフェクト非表示 6章砂塵：下エフェクト非表示"
tables=0
for tsv in "$content"/models/place/*.tsv; do
  name="$(basename "$tsv" .tsv)"
  "$q7tool" dat build "$tsv" "$work/$name.dat" || fail "dat build $name.tsv"
  "$q7tool" place check "$work/$name.dat" 2>"$work/err.txt" || fail "$name.dat refused: $(cat "$work/err.txt")"
  "$q7tool" place dump "$work/$name.dat" >"$work/$name.txt" || fail "place dump $name.dat"
  records=0
  for kind in $lists; do
    rows=$(grep -c "^$kind	" "$tsv")
    lines=$(grep -c "^$kind " "$work/$name.txt")
    [ "$rows" -eq "$lines" ] || fail "$name: $rows rows of $kind, $lines lines"
    records=$((records + rows))
  done
  for single in 操作 ブルーム 水面 タッチフィルター 観察眼 6章砂塵; do
    [ "$(grep -c "^$single 0 " "$work/$name.txt")" -eq 1 ] || fail "$name: no single $single line"
  done
  [ "$(wc -l <"$work/$name.txt")" -eq $((records + 6)) ] || fail "$name: lines beside the records: $(cat "$work/$name.txt")"
  tables=$((tables + 1))
done
[ $tables -gt 0 ] || fail "no setting tables under $content/models/place"
grep -q '^開始位置 0 0 ' "$work/HARBOUR.txt" || fail "HARBOUR: no start point 0: $(cat "$work/HARBOUR.txt")"
# The quay's rows as the game reads them: the start point on the paving in
# front of Talvi (facing her), the crates and the lamp post, the area check
# at the far end, the shadow, bloom and the lamp's flare.
grep -E '^(開始位置 1 |オブジェクト [01] |エリア判定 |影 |ブルーム |レンズフレア )' "$work/HARBOUR.txt" >"$work/harbour_rows.txt"
same_lines "$data/harbour_quay.dump" "$work/harbour_rows.txt" || fail "HARBOUR's quay rows differ (above)"

# Damaged tables: cut short, eleven columns, a float column of doubles, a
# kind column of UTF-16 text, and the kind column's pool index past the pool
# (the last text of the header; the first row's first cell of a table whose
# one string is "-").
head -c 600 "$work/every_kind.dat" >"$work/cut.dat"
header="$(grep -v '^#' "$data/every_kind.tsv" | head -1)"
row='開始位置	No.0	0	0	0	0	0	0	0	0	0	-'
printf '%s\n%s\n' "${header%	ascii:ASCII}" "${row%	-}" >"$work/eleven.tsv"
printf '%s\n%s\n' "${header/float3:f32/float3:f64}" "$row" >"$work/double.tsv"
printf '%s\n%s\n' "${header/種類:ASCII/種類:UTF16}" "$row" >"$work/wide.tsv"
for bad in eleven double wide; do
  "$q7tool" dat build "$work/$bad.tsv" "$work/$bad.dat" || fail "dat build $bad.tsv"
done
# A table of one row whose texts are all "-": its first row starts at the
# first multiple of 16 past the column descriptors; its kind cell is set to 7.
printf '%s\n%s\n' "$header" '-	-	0	0	0	0	0	0	0	0	0	-' >"$work/pool.tsv"
"$q7tool" dat build "$work/pool.tsv" "$work/pool_good.dat" || fail "dat build pool.tsv"
descriptors=$(( $(printf '%s\n' "$header" | tr '\t' '\n' | sed 's/:/\n/' | wc -c) + 2 * 12 ))
first_row=$(( (12 + descriptors + 15) / 16 * 16 ))
{ head -c $first_row "$work/pool_good.dat"; printf '\007\000'; tail -c +$((first_row + 3)) "$work/pool_good.dat"; } >"$work/pool.dat"
"$q7tool" place check "$work/pool_good.dat" || fail "the one-row table was refused"
for bad in cut eleven double wide pool; do
  for verb in check dump; do
    "$q7tool" place $verb "$work/$bad.dat" >"$work/out.txt" 2>"$work/err.txt" && fail "$bad.dat was taken by $verb"
    [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "$bad.dat: $verb: not one line: $(cat "$work/err.txt")"
    [ -s "$work/out.txt" ] && fail "$bad.dat: $verb printed records"
  done
done
"$q7tool" place check "$work/eleven.dat" 2>&1 | grep -q "fewer than twelve" || fail "eleven.dat: $("$q7tool" place check "$work/eleven.dat" 2>&1)"
"$q7tool" place check "$work/double.dat" 2>&1 | grep -q '"float3".*not f32' || fail "double.dat: $("$q7tool" place check "$work/double.dat" 2>&1)"
"$q7tool" place check "$work/wide.dat" 2>&1 | grep -q "not an 8-bit text" || fail "wide.dat: $("$q7tool" place check "$work/wide.dat" 2>&1)"
"$q7tool" place check "$work/pool.dat" 2>&1 | grep -q "past the pool" || fail "pool.dat: $("$q7tool" place check "$work/pool.dat" 2>&1)"
echo "place dump and check agree"
