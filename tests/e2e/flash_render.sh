#!/usr/bin/env bash
# q7tool flash render: a movie written by flash build plays through the flash
# manager and the screen composition on the null GPU and writes a picture of
# the asked size; its box ends off the screen, so every pixel is the
# background (32 32 48), in 2D and in the 3D pass. An unknown label, a
# damaged flash file, a missing file, a bad count, a bad camera and a 3D
# animation without a table are each one line on standard error and a
# non-zero status.
q7tool="$1"
png_check="$2"
. "$(dirname "$0")/script_common.sh"

cat >"$work/box.txt" <<'DESC'
shape box
  quad color=FF0000FF left=0 right=400 top=0 bottom=300
end
main depths=1
  frame fl_in
    place2 depth=1 shape=box x=200 y=100
  frame fl_wait
    place2 depth=1 x=3000 y=300
    do stop
end
DESC
"$q7tool" flash build "$work/box.txt" "$work/box.sfl" || fail "flash build"
"$q7tool" flash render "$work/box.sfl" "$work/box.png" --label fl_in --frames 3 --width 64 --height 36 --gpu null ||
  fail "flash render"
"$png_check" "$work/box.png" 64 36 32 32 48 255 || fail "the picture"
echo "render: ok"
# The same in the 3D pass, from another eye: the box is off the screen there too.
"$q7tool" flash render "$work/box.sfl" "$work/box3d.png" --label fl_in --frames 3 --width 64 --height 36 --gpu null \
  --3d --camera 9.6,-5.4,-30 || fail "flash render --3d"
"$png_check" "$work/box3d.png" 64 36 32 32 48 255 || fail "the 3D picture"
echo "render 3d: ok"

expect_failure() {
  local what="$1" text="$2"
  shift 2
  "$q7tool" flash render "$@" >"$work/out" 2>"$work/err" && fail "$what: succeeded"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "$what: the message lacks \"$text\": $(cat "$work/err")"
  echo "$what: ok"
}
head -c 100 "$work/box.sfl" >"$work/cut.sfl"
expect_failure "unknown label" 'no label "fl_nope"' "$work/box.sfl" "$work/o.png" --label fl_nope --gpu null
expect_failure "damaged file" "the flash data is refused" "$work/cut.sfl" "$work/o.png" --gpu null
expect_failure "missing file" "missing.sfl" "$work/missing.sfl" "$work/o.png" --gpu null
expect_failure "bad frame count" "bad frame count" "$work/box.sfl" "$work/o.png" --frames -1
expect_failure "bad camera" "bad camera" "$work/box.sfl" "$work/o.png" --3d --camera 1,2
# An overlong form of "/" is not UTF-8.
expect_failure "malformed text" "bad text" "$work/box.sfl" "$work/o.png" --text "fl_field=$(printf 'a\xC0\xAF')" --gpu null
expect_failure "no 3D table" "no 3D animation table" "$work/box.sfl" "$work/o.png" --anime3d turn --gpu null
exit 0
