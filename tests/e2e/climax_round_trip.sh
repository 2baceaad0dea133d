#!/usr/bin/env bash
# q7tool climax build and dump: the sample comic's description builds, dumps
# and builds the same bytes again; counts and numbers outside the game's
# tables and a cut file are refused with one line and exit status 1, and the
# data check finds a bad comic in its package.
q7tool="$1"
source_desc="$2"
. "$(dirname "$0")/script_common.sh"

"$q7tool" climax build "$source_desc" "$work/comic.dat" || fail "climax build"
[ "$(stat -c %s "$work/comic.dat")" -eq $((12 + 3 * 28 + 2 * 20 + 4 * 8)) ] || fail "the sample's size"
"$q7tool" climax dump "$work/comic.dat" >"$work/dump.txt" || fail "climax dump"
"$q7tool" climax build "$work/dump.txt" "$work/again.dat" || fail "climax build of the dump"
cmp -s "$work/comic.dat" "$work/again.dat" || fail "the dump builds other bytes"

# Each fault: a description, the words its one-line refusal must hold.
good_slot="slot 0 0 0 0 0 9 0 9 9 0 9 0 0 0"
good_replay="replay 0 0 0 0 0 0 0 0 0 0"
good_piece="piece 0 0 0 0"
check_refused() {
  local name="$1" words="$2"
  shift 2
  printf '%s\n' "$@" >"$work/$name.txt"
  "$q7tool" climax build "$work/$name.txt" "$work/$name.dat" 2>"$work/$name.err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
  [ "$(wc -l <"$work/$name.err")" -eq 1 ] || fail "$name: not one line"
  grep -q "$words" "$work/$name.err" || fail "$name: \"$words\" not in $(cat "$work/$name.err")"
}
check_refused pages "page count 16" "time 9" "pages 16" "$good_slot" "$good_replay" "$good_piece"
check_refused no_page "page count 0" "time 9" "pages 0" "$good_slot" "$good_replay" "$good_piece"
check_refused piece "piece 1 is outside" "time 9" "pages 1" "slot 1 0 0 0 0 9 0 9 9 0 9 0 0 0" "$good_replay" "$good_piece"
check_refused page "page 1 is outside" "time 9" "pages 1" "slot 0 1 0 0 0 9 0 9 9 0 9 0 0 0" "$good_replay" "$good_piece"
check_refused bubble "bubble 8" "time 9" "pages 1" "slot 0 0 0 0 0 9 0 9 9 0 9 8 0 0" "$good_replay" "$good_piece"
check_refused panel "last panel 9" "time 9" "pages 1" "$good_slot" "replay 9 0 0 0 0 0 0 0 0 0" "$good_piece"
check_refused no_replay "replay page count 0" "time 9" "pages 1" "$good_slot" "$good_piece"
fifteen=()
for _ in $(seq 15); do fifteen+=("$good_slot"); done
check_refused slots "more than 14 slots" "time 9" "pages 1" "${fifteen[@]}"
fifteen_pieces=()
for _ in $(seq 15); do fifteen_pieces+=("$good_piece"); done
check_refused pieces "more than 14 pieces" "time 9" "pages 1" "$good_slot" "$good_replay" "${fifteen_pieces[@]}"
twenty_one=()
for _ in $(seq 21); do twenty_one+=("$good_replay"); done
check_refused replays "more than 20 replay pages" "time 9" "pages 1" "$good_slot" "${twenty_one[@]}" "$good_piece"
check_refused word "16-bit" "time 40000" "pages 1" "$good_slot" "$good_replay" "$good_piece"

# The file's own limits: a cut file, and a header whose piece records differ.
head -c 40 "$work/comic.dat" >"$work/cut.dat"
"$q7tool" climax dump "$work/cut.dat" >/dev/null 2>"$work/cut.err" && fail "a cut file was dumped"
grep -q "40 bytes where the counts give" "$work/cut.err" || fail "no size named for a cut file"
{ head -c 10 "$work/comic.dat"; printf '\x03\x00'; tail -c +13 "$work/comic.dat"; } >"$work/records.dat"
"$q7tool" climax dump "$work/records.dat" >/dev/null 2>"$work/records.err" && fail "a piece record count apart was dumped"
grep -q "piece record count 3" "$work/records.err" || fail "no word of the piece record count"
# The data check reads the comic's package the way the game does: one slot
# naming a piece the file has not is one failing file.
mkdir -p "$work/comic" "$work/data/wrd_data"
printf '%s\n' "time 9" "pages 1" "$good_slot" "$good_replay" "$good_piece" >"$work/one.txt"
"$q7tool" climax build "$work/one.txt" "$work/comic/climax_data_1.dat" || fail "climax build of one slot"
"$q7tool" ktc pack "$work/comic" "$work/data/wrd_data/climax_data.ktc" || fail "ktc pack"
"$q7tool" check "$work/data" >/dev/null 2>&1 || fail "check refused a sound comic"
printf '\x05' | dd of="$work/comic/climax_data_1.dat" bs=1 seek=12 conv=notrunc 2>/dev/null
"$q7tool" ktc pack "$work/comic" "$work/data/wrd_data/climax_data.ktc" || fail "ktc pack"
"$q7tool" check "$work/data" >"$work/check.out" 2>&1 && fail "check passed a slot naming piece 5 of 1"
grep -q "climax_data_1.dat: comic data: slot 0: piece 5 is outside" "$work/check.out" || fail "check: $(cat "$work/check.out")"
echo "climax round trip passed"
