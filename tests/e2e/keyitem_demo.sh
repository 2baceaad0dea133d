#!/usr/bin/env bash
# A key item used, a present given and a style-2 button wait, on the sample
# game's data, headless: "--script chap1/keyitem_demo" by scripted input
# (keyitem_demo_input.txt). The key-item screen opens on three items, the
# wrong one is refused, the expected one used; the present notice takes a
# press; the message scene's page icon alone waits for one. The log holds
# each in order, and no package of these screens is missing. Then a frame on
# the GPU with the screen still choosing (keyitem_demo_choose_input.txt):
# the tide chart's picture in the triangle's top slot under the cursor's glow.
q7="$1"
data_dir="$2"
png_check="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 500 --gpu null --frames 7200 --script chap1/keyitem_demo \
  --input "$here/keyitem_demo_input.txt" >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -40 "$work/err")"
grep -q "error: story" "$work/err" && fail "the story reported an error: $(grep error "$work/err")"
grep "\(error\|warning\): .*\(adv_item\|key_02\|m_get_US\|present_icon\|adv_event_window\|adv_common_page\)" "$work/err" \
  >"$work/packages" && fail "a package of these screens is missing: $(cat "$work/packages")"
grep "key-item screen: no flash\|pictures of chapter .* are missing\|get notice: the picture" "$work/err" >"$work/packages" &&
  fail "a picture of these screens is missing: $(cat "$work/packages")"
# Nor a package of the scene's other screens (the status displays' reaction
# ring and level-up banner among them), nor a table row.
grep -E "warning: .*(does not exist|package failed)|no row" "$work/err" >"$work/packages" &&
  fail "a package or row of the scene is missing: $(cat "$work/packages")"
grep -o 'info: \(key-item screen\|get notice\|message scene\): .*' "$work/err" >"$work/screens"
expected=(
  'key-item screen: choosing among 3 items, the cursor on item 0'
  'key-item screen: the cursor on item 1'
  'key-item screen: item 1 refused'
  'key-item screen: the cursor on item 2'
  'key-item screen: item 2 used'
  'get notice: TIN_WHISTLE takes input'
  'message scene: the page icon waits for a press'
)
printf 'info: %s\n' "${expected[@]}" >"$work/expected"
diff -u "$work/expected" "$work/screens" >"$work/diff" || fail "the screens' lines: $(cat "$work/diff")"
grep -qF 'info: story: run of "chap1/keyitem_demo" ended' "$work/err" || fail "the scene did not end: $(tail -40 "$work/err")"
echo "key item, present and the page icon's wait: ok"

# The picture a third of a second after the cursor came to the top slot:
# every frame up to it is drawn on the software GPU, so the run stops there.
# The screen stands still from the fifth frame on (the pictures 5, 10, 20, 30
# and 60 frames after are the same to the byte).
run_sample_game 500 --gpu vulkan --frames 2400 --script chap1/keyitem_demo \
  --input "$here/keyitem_demo_choose_input.txt" --screenshot "$work/choose.png" \
  --screenshot-on "key-item screen: the cursor on item 2" --screenshot-after 20 >"$work/out" 2>"$work/err" ||
  fail "the picture's run: exit $?: $(tail -40 "$work/err")"
grep -qF 'info: key-item screen: the cursor on item 2' "$work/err" || fail "the cursor never reached item 2: $(tail -40 "$work/err")"
# The tide chart's green disc left of its rolled chart, in the top slot.
"$png_check" "$work/choose.png" 1920 1080 115 204 128 255 880 300 24 >"$work/check" 2>&1 ||
  fail "no tide chart in the top slot: $(cat "$work/check")"
# The cursor's amber glow round that slot, outside its frame.
"$png_check" "$work/choose.png" 1920 1080 255 217 89 255 960 164 40 >"$work/check" 2>&1 ||
  fail "no glow round the top slot: $(cat "$work/check")"
echo "the key-item screen on the GPU: ok"
