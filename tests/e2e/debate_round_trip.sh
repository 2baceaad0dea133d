#!/usr/bin/env bash
# q7tool debate build and dump: every kind builds, dumps and builds the same
# bytes again (the sample's chapter-1 files and small forms made here); what
# the game would index its tables with is refused with one line and exit
# status 1, whether it comes from a description or from the file's bytes.
q7tool="$1"
content="$2"
. "$(dirname "$0")/script_common.sh"

round_trip() {
  local desc="$1" name="$2" kind="${3:-}"
  "$q7tool" debate build "$desc" "$work/$name" || fail "debate build $desc"
  "$q7tool" debate dump "$work/$name" ${kind:+--kind "$kind"} >"$work/$name.txt" || fail "debate dump $name"
  "$q7tool" debate build "$work/$name.txt" "$work/$name.again" || fail "debate build of the $name dump"
  cmp -s "$work/$name" "$work/$name.again" || fail "the $name dump builds other bytes"
}
for desc in "$content"/debate/*/*.txt; do
  round_trip "$desc" "$(basename "$desc" .txt).dat"
done
grep -q "^# right_bullet 3 2$" "$work/nonstop_01_000.dat.txt" || fail "the weak point's bullet is not in the dump"
grep -q "^# speakers 1$" "$work/nonstop_01_000.dat.txt" || fail "no speaker count in the dump"

cutins='cutins
  names "cut_%s" "" "" "" "" ""'
statement() { printf 'statement\n  position %s\n  type %s\n  text_index %s\n  effect_slot -1\n  answer_bullet %s\n  duration 1.25\n' "$@"; }
section() { printf 'section\n  count %s\n  time bits:7fc00001\n' "$1"; }
{
  echo "kind rebuttal"; echo header
  statement 0 0 0 -1; statement 1 2 1 7; statement 0 0 2 -1
  echo "$cutins"; section 2; section 0; section 1
} >"$work/rebuttal.txt"
round_trip "$work/rebuttal.txt" hanron_01_000.dat
for line in "# section 0 0 2 1" "# section 1 2 1 -1" "# right_bullet 0 7"; do
  grep -qx "$line" "$work/hanron_01_000.dat.txt" || fail "rebuttal dump: no \"$line\""
done
{ echo "kind kokovekto"; echo header; statement 2 0 0 -1; echo "$cutins"; } >"$work/koko.txt"
round_trip "$work/koko.txt" koko.dat kokovekto
{ echo "kind nico"; echo header; statement -1 0 0 -1; } >"$work/nico.txt"
round_trip "$work/nico.txt" nico_01_000.dat
scrum_form() {
  local count="$1" slot="$2"
  echo "kind scrum"; echo header; echo "  time_limit 60"
  for i in $(seq "$count"); do printf 'statement\n  pair_slot %s\n  seconds 2.5\n  text_index -1\n' "$slot"; done
  for _ in 1 2 3 4 5; do echo push; done
  for _ in $(seq 10); do echo step; done
  echo "$cutins"
}
scrum_form 4 3 >"$work/scrum.txt"
round_trip "$work/scrum.txt" scrum_01_000.dat
grep -qx "# pair 1 3" "$work/scrum_01_000.dat.txt" || fail "scrum dump: no pair line"

# Each fault: its description, the words its one-line refusal must hold.
check_refused() {
  local name="$1" words="$2"
  "$q7tool" debate build "$work/$name.txt" "$work/$name.dat" 2>"$work/$name.err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
  [ "$(wc -l <"$work/$name.err")" -eq 1 ] || fail "$name: not one line"
  grep -q "$words" "$work/$name.err" || fail "$name: \"$words\" not in $(cat "$work/$name.err")"
}
nonstop="$content/debate/nonstop_01_US/nonstop_01_000.txt"
sed 's/effect_slot 0/effect_slot 32/' "$nonstop" >"$work/slot.txt"
check_refused slot "effect slot 32 is outside -1..31"
sed 's/text_type 1/text_type 8/' "$nonstop" >"$work/text_type.txt"
check_refused text_type "text type 8 is outside 0-7"
sed 's/text_index 4/text_index 64/' "$nonstop" >"$work/text_index.txt"
check_refused text_index "text index 64 is outside"
sed 's/cutin_refute_%s/cutin_%n/' "$nonstop" >"$work/percent.txt"
check_refused percent 'may hold one "%s"'
sed 's/cutin_refute_%s/cutin_%s_%s/' "$nonstop" >"$work/two_formats.txt"
check_refused two_formats 'may hold one "%s"'
sed "s/\"cutin_refute_%s\"/hex:$(printf '41%.0s' $(seq 64))/" "$nonstop" >"$work/unterminated.txt"
check_refused unterminated "cut-in 0: name has no terminator"
sed 's/"event_spark"/hex:'"$(printf '42%.0s' $(seq 32))"'/' "$content/debate/nonstop_01_US/nonstop_type.txt" >"$work/slot_name.txt"
check_refused slot_name "effect slot 0: name 0 has no terminator"
sed 's/colour_sets 0 7/colour_sets 0 12/' "$content/debate/nonstop_01_US/nonstop_type.txt" >"$work/colour.txt"
check_refused colour "colour entry 12 is outside 0-11"
{ echo "kind rebuttal"; echo header; statement 0 0 0 -1; statement 0 0 1 -1; echo "$cutins"; section 0; section 1; } >"$work/empty_section.txt"
check_refused empty_section "section 0 (statement 0) has 0 statements"
{ echo "kind rebuttal"; echo header; statement 0 0 0 -1; statement 0 0 1 -1; echo "$cutins"; section 1; section 2; } >"$work/long_section.txt"
check_refused long_section "section 1 runs past the statements"
scrum_form 4 10 >"$work/pair_slot.txt"
check_refused pair_slot "pair slot 10 is outside 0-9"
scrum_form 22 0 >"$work/scrum_count.txt"
check_refused scrum_count "scrum statement count 22"

# The file's own limits, from its bytes: cut short, and a count past its end.
dat="$work/nonstop_01_000.dat"
head -c 1000 "$dat" >"$work/nonstop_cut.dat"
"$q7tool" debate dump "$work/nonstop_cut.dat" --kind nonstop >/dev/null 2>"$work/cut.err" && fail "a cut file was dumped"
grep -q "1000 bytes is cut short" "$work/cut.err" || fail "no size named for a cut file"
{ head -c 2 "$dat"; printf '\x09'; tail -c +4 "$dat"; } >"$work/nonstop_01_001.dat"
"$q7tool" debate dump "$work/nonstop_01_001.dat" >/dev/null 2>"$work/count.err" && fail "a count past the end was dumped"
grep -q "9 statements need" "$work/count.err" || fail "no count named: $(cat "$work/count.err")"
[ "$(wc -l <"$work/count.err")" -eq 1 ] || fail "the count's refusal is not one line"
"$q7tool" debate dump "$work/unknown.dat" 2>"$work/kind.err" && fail "a file without a kind was dumped"
grep -q "gives no debate kind" "$work/kind.err" || fail "no word of the missing kind"
echo "debate round trip passed"
