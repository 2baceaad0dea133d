#!/usr/bin/env bash
# An ability effect's file through q7tool: "model build" writes phase materials
# whose textures go by the effect's samplers (a colour, or pictures stepped by
# pattern keys), and "model dump --effect" reads it back as the effect sets
# itself up: each set's in, loop and out material, its end time (the last
# pattern key) and what each sampler finds. The pictures are a swatch model's
# textures taken out with "srd extract". A file without phase materials and a
# pattern key past its pictures are each refused with one line.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

# Three greys to use as mask pictures.
cat >"$work/swatch.desc" <<'DESC'
material grey_a color 0.2 0.2 0.2
material grey_b color 0.5 0.5 0.5
material grey_c color 0.9 0.9 0.9
mesh s box 1 1 1 material grey_a
node root mesh s
DESC
"$q7tool" model build "$work/swatch.desc" "$work/swatch.srd" || fail "swatch build"
mkdir -p "$work/pictures"
"$q7tool" srd extract "$work/swatch.srd" "$work/pictures" >/dev/null || fail "srd extract"
for grey in a b c; do
  [ -s "$work/pictures/grey_${grey}_tex.png" ] || fail "no picture grey_${grey}_tex.png: $(ls "$work/pictures")"
done

cat >"$work/ice.desc" <<'DESC'
# Set 0: the mask grows in over three pictures, holds, and goes out; set 2 loops a glow.
material m_in0 color 1 1 1
sampler m_in0 COLORMAP0 color 0.75 0.9 1
sampler m_in0 TRANSPARENCYMAP0 texture pictures/grey_a_tex.png pictures/grey_b_tex.png pictures/grey_c_tex.png
material m_loop0 color 1 1 1
sampler m_loop0 COLORMAP0 color 0.75 0.9 1
sampler m_loop0 TRANSPARENCYMAP0 color 1 1 1
sampler m_loop0 NORMALMAP0 color 0.5 0.5 1
material m_out0 color 1 1 1
sampler m_out0 TRANSPARENCYMAP0 texture pictures/grey_c_tex.png pictures/grey_a_tex.png
material m_loop2 color 1 1 1
sampler m_loop2 INCANDESCENCEMAP0 color 1 0.5 0.1
mesh a box 1 1 1 material m_in0
mesh b box 1 1 1 material m_loop0
mesh c box 1 1 1 material m_out0
mesh d box 1 1 1 material m_loop2
node root
node a parent root mesh a
node b parent root mesh b
node c parent root mesh c
node d parent root mesh d
animation 30
pattern m_in0 TRANSPARENCYMAP0 0 0
pattern m_in0 TRANSPARENCYMAP0 12 2
pattern m_loop0 COLORMAP0 0 0
pattern m_loop0 COLORMAP0 24 0
pattern m_out0 TRANSPARENCYMAP0 0 0
pattern m_out0 TRANSPARENCYMAP0 8 1
DESC
"$q7tool" model build "$work/ice.desc" "$work/ice.srd" || fail "model build"
"$q7tool" model dump "$work/ice.srd" --effect >"$work/sets.txt" || fail "model dump --effect: $(cat "$work/sets.txt")"
expected="set 0 in m_in0 end=12 COLORMAP0=m_in0_COLORMAP0:1 TRANSPARENCYMAP0=m_in0_TRANSPARENCYMAP0:3
set 0 loop m_loop0 end=24 COLORMAP0=m_loop0_COLORMAP0:1 TRANSPARENCYMAP0=m_loop0_TRANSPARENCYMAP0:1 NORMALMAP0=m_loop0_NORMALMAP0:1
set 0 out m_out0 end=8 TRANSPARENCYMAP0=m_out0_TRANSPARENCYMAP0:2
set 2 in none
set 2 loop m_loop2 end=0 INCANDESCENCEMAP0=m_loop2_INCANDESCENCEMAP0:1
set 2 out none"
[ "$(cat "$work/sets.txt")" = "$expected" ] || fail "the sets read back: $(cat "$work/sets.txt")"
# The stepped pictures are the ones given, in their order.
"$q7tool" srd extract "$work/ice.srd" "$work/back" >/dev/null || fail "srd extract of the effect"
cmp -s "$work/back/m_in0_TRANSPARENCYMAP0_tex2.png" "$work/pictures/grey_c_tex.png" ||
  fail "the in phase's third picture is not the one given"

one_line_refusal() {  # WHAT EXPECTED-TEXT COMMAND...: exit status 1 and one line naming the fault
  local what="$1" text="$2"
  shift 2
  "$@" >"$work/out.txt" 2>"$work/err.txt" && fail "$what was taken"
  [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err.txt")"
  grep -qF -- "$text" "$work/err.txt" || fail "$what: \"$text\" not named: $(cat "$work/err.txt")"
}
one_line_refusal "a file without phase materials" "no phase material" "$q7tool" model dump "$work/swatch.srd" --effect
sed 's/^pattern m_out0 TRANSPARENCYMAP0 8 1$/pattern m_out0 TRANSPARENCYMAP0 8 2/' "$work/ice.desc" >"$work/past.desc"
one_line_refusal "a key past the pictures" 'sampler "TRANSPARENCYMAP0" has 2 pictures, not 3' \
  "$q7tool" model build "$work/past.desc" "$work/past.srd"
echo "effect samplers built and read back: ok"
