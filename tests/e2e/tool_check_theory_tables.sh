#!/usr/bin/env bash
# q7tool check holds the argument battle's parameter package against the
# columns its classes read: the sample's eleven tables and the level charts
# the stage names pass; a table lacking a column, a chart the package lacks
# and a chapter-6 step list without its closing row are each named.
q7tool="$1"
content="$2"
. "$(dirname "$0")/script_common.sh"

src="$work/src"
mkdir -p "$src"
pack() {  # DIR: the tables of $src built and packed as DIR/minigame/theory_arming/theory_arming_param.ktc
  local tsv
  rm -rf "$work/pkg" "$1"
  mkdir -p "$work/pkg" "$1/minigame/theory_arming"
  for tsv in "$src"/*.tsv; do
    "$q7tool" dat build "$tsv" "$work/pkg/$(basename "$tsv" .tsv).dat" || fail "dat build $tsv"
  done
  "$q7tool" ktc pack "$work/pkg" "$1/minigame/theory_arming/theory_arming_param.ktc" || fail "ktc pack"
}

cp "$content"/minigame/theory_arming/theory_arming_param/*.tsv "$src/"
pack "$work/good"
"$q7tool" check "$work/good" >"$work/good.out" 2>&1 || fail "check of the sample's tables: $(cat "$work/good.out")"

sed -i 's/HIT(D):s16/HIT_D:s16/' "$src/theory_base.tsv"
rm "$src/chart_level2.tsv"
sed -i '3s/^2\t/1\t/' "$src/theory_chain_anm_break_ep6.tsv"
pack "$work/bad"
status=0
"$q7tool" check "$work/bad" >"$work/bad.out" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "check of broken tables exited $status: $(cat "$work/bad.out")"
for expected in 'theory_base.dat: TheoryBaseTable: lacks the column "HIT(D)"' \
                'names "chart_level2.dat", which the package lacks' \
                'theory_chain_anm_break_ep6.dat: TheoryChainAnimationEp6Table: no row of command 2 or 3'; do
  grep -qF "$expected" "$work/bad.out" || fail "not named: $expected: $(cat "$work/bad.out")"
done
echo "theory table check passed"
