#!/usr/bin/env bash
# q7tool vis build, dump and make: float and packed files build, dump and
# build the same bytes again; --at prints the levels the game reads at a
# playback position, with and without a loop; a measured WAV gives a frame
# per 1/60 s; a file shorter than its frames is refused with one line, by
# dump and by check.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

# Float: frame f holds f / 100 in bar 0 (stored x 256) and a full bar 7.
{
  echo "kind float"
  echo "loop 1000 88200"
  awk 'BEGIN { for (f = 0; f < 200; ++f) print "frame " f * 2.56 " 0 0 0 0 0 0 256" }'
} >"$work/float.txt"
# Packed: the levels of a frame are 6-bit numbers.
printf '%s\n' "kind packed" "frame 0 0 0 63 63 0 0 0" "frame 63 21 42 0 0 0 0 1" >"$work/packed.txt"
sed '/^loop/d' "$work/float.txt" >"$work/straight.txt"

for name in float packed straight; do
  "$q7tool" vis build "$work/$name.txt" "$work/$name.vis" || fail "vis build $name"
  "$q7tool" vis dump "$work/$name.vis" >"$work/$name.dump" || fail "vis dump $name"
  "$q7tool" vis build "$work/$name.dump" "$work/$name.again" || fail "vis build of the $name dump"
  cmp -s "$work/$name.vis" "$work/$name.again" || fail "the $name dump builds other bytes"
done
[ "$(stat -c %s "$work/float.vis")" -eq $((16 + 200 * 32)) ] || fail "the float file's size"
[ "$(stat -c %s "$work/packed.vis")" -eq $((16 + 2 * 6)) ] || fail "the packed file's size"

# Each position: file, sample, rate, the line the game reads.
check_at() {
  local file="$1" sample="$2" rate="$3" want="$4" got
  got="$("$q7tool" vis dump "$work/$file.vis" --at "$sample" --rate "$rate")" || fail "--at $sample on $file"
  [ "$got" = "$want" ] || fail "$file at $sample / $rate Hz: \"$got\", not \"$want\""
}
zeros="0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000"
# The loop: 150000 wraps to 61800, frame 84; 89000 lies before the loop's end, frame 121.
check_at float 150000 44100 "0.840000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000"
check_at float 89000 44100 "1.210000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000"
check_at straight 150000 44100 "$zeros"
check_at straight 44100 44100 "0.600000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000"
check_at straight 44100 0 "$zeros"
check_at packed 0 48000 "0.000000 0.000000 0.000000 1.000000 1.000000 0.000000 0.000000 0.000000"
check_at packed 800 48000 "1.000000 0.333333 0.666667 0.000000 0.000000 0.000000 0.000000 0.015873"
check_at packed 1600 48000 "$zeros"

# A measured sound: a frame per 1/60 s, looping as asked.
make_noise_wav "$work/noise.wav" 2 24000 30000
"$q7tool" vis make "$work/noise.wav" "$work/noise.vis" --loop 0 30000 || fail "vis make"
"$q7tool" vis make "$work/noise.wav" "$work/noise_packed.vis" --packed || fail "vis make --packed"
"$q7tool" vis dump "$work/noise.vis" >"$work/noise.dump" || fail "vis dump of a made file"
[ "$(grep -c '^frame ' "$work/noise.dump")" -eq 75 ] || fail "30000 samples at 24 kHz make 75 frames"
grep -qx "loop 0 30000" "$work/noise.dump" || fail "the loop is not in the made file"
grep -qx "kind packed" <("$q7tool" vis dump "$work/noise_packed.vis") || fail "--packed made no packed file"
"$q7tool" vis dump "$work/noise.vis" --at 45000 --rate 24000 | grep -q '[1-9]' || fail "noise reads as silence after the loop"

# A file shorter than its frames: one line, exit status 1, from dump and from check.
mkdir "$work/data"
head -c 100 "$work/float.vis" >"$work/data/cut.vis"
"$q7tool" vis dump "$work/data/cut.vis" >/dev/null 2>"$work/cut.err"
status=$?
[ "$status" -eq 1 ] || fail "a cut file: exit status $status, not 1"
[ "$(wc -l <"$work/cut.err")" -eq 1 ] || fail "a cut file: not one line"
grep -q "200 frames need 6400 bytes of frame data, the file holds 84" "$work/cut.err" || fail "$(cat "$work/cut.err")"
"$q7tool" check "$work/data" >"$work/check.out" && fail "check passed a cut visualiser file"
grep -q "cut.vis: visualiser: 200 frames need" "$work/check.out" || fail "check: $(cat "$work/check.out")"
"$q7tool" vis make "$work/float.txt" "$work/x.vis" 2>/dev/null && fail "vis make took a text file as a WAV"
echo "vis tool passed"
