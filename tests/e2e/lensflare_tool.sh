#!/usr/bin/env bash
# q7tool lensflare dump and layout over a flare package's two tables written
# by dat build; damaged tables and a part naming a texture row past its table
# are refused with one line.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

printf 'No.:s32\tu:s32\tv:s32\tw:s32\th:s32\n0\t0\t0\t64\t64\n1\t64\t32\t128\t96\n' >"$work/texture.tsv"
printf 'No.:s32\tα:u8\t拡大率:f32\t距離:f32\t回転フラグ:ASCII\n0\t255\t100\t0\t×\n1\t128\t50\t200\t×\n1\t255\t150\t400\t○\n' \
  >"$work/parts.tsv"
printf 'No.:s32\tα:u8\t拡大率:f32\t距離:f32\t回転フラグ:ASCII\n2\t255\t100\t0\t×\n' >"$work/past.tsv"
for t in texture parts past; do
  "$q7tool" dat build "$work/$t.tsv" "$work/$t.dat" || fail "dat build $t"
done

"$q7tool" lensflare dump "$work/parts.dat" "$work/texture.dat" >"$work/dump.txt" || fail "dump: $(cat "$work/dump.txt")"
cat >"$work/expected.txt" <<'END'
parts 3
part 0 texture=0 alpha=255 scale=100.0000 distance=0.0000 rotate=0
part 1 texture=1 alpha=128 scale=50.0000 distance=200.0000 rotate=0
part 2 texture=1 alpha=255 scale=150.0000 distance=400.0000 rotate=1
textures 2
texture 0 no=0 u=0.0000 v=0.0000 w=64.0000 h=64.0000
texture 1 no=1 u=64.0000 v=32.0000 w=128.0000 h=96.0000
END
diff -u "$work/expected.txt" "$work/dump.txt" || fail "dump differs (above)"

# 240 right of the centre: the parts on the light, the centre and mirrored at
# 720, the turning one along the light's direction (0); the glare at
# (1200 - 480) * 0.5 / 1200.
"$q7tool" lensflare layout "$work/parts.dat" "$work/texture.dat" --light 1200,540,5 --alpha 0.5 --tex 256,128 \
  >"$work/layout.txt" || fail "layout: $(cat "$work/layout.txt")"
cat >"$work/expected.txt" <<'END'
part 0 shown=1 x=1200.0000 y=540.0000 rot=0.0000 alpha=0.5000 u0=0.0000 v0=0.0000 u1=0.2500 v1=0.5000
part 1 shown=1 x=960.0000 y=540.0000 rot=0.0000 alpha=0.2510 u0=0.2500 v0=0.2500 u1=0.7500 v1=1.0000
part 2 shown=1 x=720.0000 y=540.0000 rot=0.0000 alpha=0.5000 u0=0.2500 v0=0.2500 u1=0.7500 v1=1.0000
glare shown=1 alpha=0.3000
END
diff -u "$work/expected.txt" "$work/layout.txt" || fail "layout differs (above)"
# Below the centre the turning part stands at 90; off the screen nothing shows.
"$q7tool" lensflare layout "$work/parts.dat" "$work/texture.dat" --light 960,800,1 >"$work/below.txt" || fail "below"
grep -qxF "part 2 shown=1 x=960.0000 y=280.0000 rot=90.0000 alpha=1.0000 u0=64.0000 v0=32.0000 u1=192.0000 v1=128.0000" \
  "$work/below.txt" || fail "below: $(cat "$work/below.txt")"
for light in 1921,540,1 960,540,0 960,540,-3; do
  "$q7tool" lensflare layout "$work/parts.dat" "$work/texture.dat" --light $light >"$work/off.txt" || fail "off $light"
  printf 'part 0 shown=0\npart 1 shown=0\npart 2 shown=0\nglare shown=0\n' | diff -u - "$work/off.txt" ||
    fail "$light showed sprites (above)"
done

# Refusals: a texture row past the table, a cut table, a missing file, a bad --light.
head -c 30 "$work/texture.dat" >"$work/cut.dat"
for args in "past.dat texture.dat" "parts.dat cut.dat" "parts.dat none.dat"; do
  set -- $args
  for verb in dump layout; do
    extra=""
    [ $verb = layout ] && extra="--light 960,540,1"
    "$q7tool" lensflare $verb "$work/$1" "$work/$2" $extra >"$work/out.txt" 2>"$work/err.txt" &&
      fail "$verb took $args"
    [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "$verb $args: not one line: $(cat "$work/err.txt")"
    [ -s "$work/out.txt" ] && fail "$verb $args printed lines"
  done
done
"$q7tool" lensflare dump "$work/past.dat" "$work/texture.dat" 2>"$work/err.txt"
grep -q "part 0 names texture row 2 of 2" "$work/err.txt" || fail "the error does not name the part: $(cat "$work/err.txt")"
"$q7tool" lensflare layout "$work/parts.dat" "$work/texture.dat" --light 1,2 2>"$work/err.txt" && fail "a light of two numbers"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "--light: not one line"
echo "lensflare dump and layout agree"
