#!/usr/bin/env bash
# q7tool text render: a font written by q7tool font build from DejaVu Sans,
# a text printed through the engine printer on the null GPU (which clears
# but draws no triangles: the background) and on Vulkan (the text is on the
# background); one-line failures. The pictures themselves are checked by the text goldens
# (tests/text/text_render_test.cpp). Exit 77 (skipped) when no Vulkan device
# starts, after the checks that need none.
q7tool="$1"
png_check="$2"
. "$(dirname "$0")/script_common.sh"

expect_failure() {
  local what="$1" text="$2"
  shift 2
  "$q7tool" text render "$@" >"$work/out" 2>"$work/err" && fail "$what: succeeded"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "$what: the message lacks \"$text\": $(cat "$work/err")"
  echo "$what: ok"
}

printf 'Hello, gate 7!\n' >"$work/chars.txt"
"$q7tool" font build /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$work/font" --chars "$work/chars.txt" \
  --size 24 >/dev/null || fail "font build"

"$q7tool" text render "$work/font" 'Hello,\ngate 7!' "$work/null.png" --gpu null --width 40 --height 20 --tags \
  --shadow 2 || fail "render on the null GPU"
"$png_check" "$work/null.png" 40 20 32 32 48 255 || fail "the null GPU's picture is not the background"

# The game's tags: a DIG tag shows the number given for it (the picture is as
# wide as the number), CLT and PAD are read (an icon without its pictures only
# takes its room) rather than printed.
png_width() { od -An -tu4 --endian=big -j16 -N4 "$1" | tr -d ' '; }
for number in 7 7777777; do
  "$q7tool" text render "$work/font" '<DIG=●><CLT=cltSTRONG><PAD=【○】>' "$work/dig$number.png" --gpu null --tags \
    --numbers "$number" || fail "render with the game's tags ($number)"
done
[ "$(png_width "$work/dig7777777.png")" -gt "$(( $(png_width "$work/dig7.png") + 40 ))" ] ||
  fail "the DIG tag does not show its number: $(png_width "$work/dig7.png") and $(png_width "$work/dig7777777.png") wide"
expect_failure "numbers without tags" "--numbers and --pad go with --tags" "$work/font" "Hello" "$work/x.png" \
  --gpu null --numbers 3

expect_failure "missing font files" "$work/none.stx" "$work/none" "Hello" "$work/x.png" --gpu null
expect_failure "a text the font lacks" "draws nothing" "$work/font" "xyz" "$work/x.png" --gpu null
expect_failure "a text that is not UTF-8" "the text is not UTF-8" "$work/font" $'Hel\xffo' "$work/x.png" --gpu null
expect_failure "an overlong UTF-8 form" "the text is not UTF-8" "$work/font" $'Hel\xc1\xacl' "$work/x.png" --gpu null
expect_failure "a bad shadow type" "bad shadow type" "$work/font" "Hello" "$work/x.png" --shadow 4
expect_failure "an unknown option" 'unknown option "--fast"' "$work/font" "Hello" "$work/x.png" --fast
expect_failure "no output named" "usage: q7tool text render FONT_BASE" "$work/font" "Hello"
[ ! -e "$work/x.png" ] || fail "a failed run wrote its output"

if ! "$q7tool" text render "$work/font" "Hello" "$work/vk.png" --width 100 --height 48 --background 000000FF \
  2>"$work/err"; then
  grep -qF "could not start" "$work/err" && { echo "no Vulkan device: skipped"; exit 77; }
  fail "render on Vulkan: $(cat "$work/err")"
fi
"$png_check" "$work/vk.png" 100 48 0 0 0 255 2>/dev/null && fail "the text is not on the picture"
echo "text render passed"
