#!/usr/bin/env bash
# The prologue with its cut-in, and the dormitory explored with the HUD, on
# the sample game's data, headless. First "--script chap0/prologue_top": its
# kinema conversation opens the cut-in screen's three panels and closes them
# again. Then "--script chap0/c00_000_001" by scripted input
# (explore_dorm_input.txt): the HUD names the object under the pointer, Y
# makes the map large and small again, the notice board gives its medals,
# the laundry room door ends the scene; the log holds each in order.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 500 --gpu null --frames 7200 \
  --script chap0/prologue_top >"$work/out" 2>"$work/err" || fail "prologue: exit $?: $(cat "$work/err")"
for line in "cut-in screen: opening (mode 1, layout 6, type 4)" "cut-in screen: closed"; do
  grep -qF "info: $line" "$work/err" || fail "prologue: no \"$line\": $(cat "$work/err")"
done
grep -q "error: story" "$work/err" && fail "prologue: the story reported an error: $(cat "$work/err")"
echo "the prologue's cut-in: ok"

run_sample_game 500 --gpu null --frames 7200 --script chap0/c00_000_001 \
  --input "$here/explore_dorm_input.txt" >"$work/out" 2>"$work/err" || fail "dormitory: exit $?: $(cat "$work/err")"
grep -q "error: story" "$work/err" && fail "dormitory: the story reported an error: $(cat "$work/err")"
# Every package of the HUD's slots 0-16 is in the sample game.
grep -q "AdvFieldHud: flash/adv/adv_.* \(cannot be loaded\|failed to load\)" "$work/err" &&
  fail "dormitory: a HUD package is missing: $(grep AdvFieldHud "$work/err")"
# The HUD's and the exploration's lines, in the order the player meets them.
grep -o 'info: exploration.*' "$work/err" >"$work/hud"
expected=(
  'exploration HUD: target named "Notice board"'
  'exploration: pointing at object 0 (Notice board)'
  'exploration HUD: map large'
  'exploration HUD: map small'
  'exploration HUD: 12 medals found at object 0'
  'exploration: object 0 investigated, 12 medals found'
  "exploration: object 0's event posted"
  'exploration HUD: target named "Notice board"'
  'exploration: pointing at object 0 (Notice board)'
  'exploration HUD: target named "Laundry room door"'
  'exploration: pointing at object 1 (Laundry room door)'
  'exploration: object 1 investigated, 0 medals found'
  "exploration: object 1's event posted"
)
printf 'info: %s\n' "${expected[@]}" >"$work/expected"
diff -u "$work/expected" "$work/hud" >"$work/diff" || fail "dormitory: the HUD's lines: $(cat "$work/diff") $(cat "$work/err")"
grep -qF 'info: story: run of "chap0/c00_000_001" ended' "$work/err" || fail "dormitory: the scene did not end: $(cat "$work/err")"
echo "the dormitory explored with the HUD: ok"
