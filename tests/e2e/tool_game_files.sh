#!/usr/bin/env bash
# q7tool reads game files as the game does: a package, a resource container,
# data and text tables and the sound files, each wrapped in a "$CMP" container
# (bare and behind the compressed-package prefix), unpack, dump or list exactly
# as the plain file does; a damaged container is refused with a message.
q7tool="$1"
png_pattern="$2"
. "$(dirname "$0")/script_common.sh"

# The container of a file: OUT.cmp (bare), or OUT.zpts (behind the prefix) with a third argument.
wrap() {
  if [ $# -eq 2 ]; then
    "$q7tool" cmp pack "$1" "$2.cmp" || fail "cmp pack $1"
  else
    "$q7tool" cmp pack "$1" "$2.zpts" --prefix || fail "cmp pack --prefix $1"
    [ "$(head -c 4 "$2.zpts")" = ZPTS ] || fail "no prefix word before the container of $1"
  fi
}

mkdir -p "$work/tree/chara/lod"
seq 1 3000 | sed 's/^/a line of a scene /' >"$work/tree/chara/scene.txt"
"$png_pattern" make 40 24 "$work/tree/chara/face.png" || fail "png_pattern"
"$q7tool" srd texture "$work/tree/chara/face.png" "$work/tree/chara/lod/face.srd" --mips || fail "srd texture"
head -c 5000 /dev/urandom >"$work/tree/noise.bin"
"$q7tool" ktc pack "$work/tree" "$work/plain.ktc" --lz || fail "ktc pack"
wrap "$work/plain.ktc" "$work/pkg"
wrap "$work/plain.ktc" "$work/pkg" prefixed
for form in cmp zpts; do
  "$q7tool" ktc unpack "$work/pkg.$form" "$work/out_$form" || fail "ktc unpack of the $form package"
  diff -r "$work/tree" "$work/out_$form" || fail "the $form package unpacks to other files"
  "$q7tool" ktc list "$work/pkg.$form" | tail -n +2 >"$work/list_$form" || fail "ktc list $form"
done
"$q7tool" ktc list "$work/plain.ktc" | tail -n +2 >"$work/list_plain"
diff "$work/list_plain" "$work/list_cmp" || fail "ktc list differs for the container"

# Resource container (its level data stays a plain companion), data table, text
# table, behind the prefix; the sound files below as bare containers.
src="$work/tree/chara/lod/face.srd"
cp "$src" "$src"v "$work/"
wrap "$src" "$work/face" prefixed
cp "$src"v "$work/face.zpts"v
tab=$'\t'
printf 'name:LABEL\tscore:s32\ttitle:UTF16\nfirst\t-7\t一\nsecond\t1000\tzwei\n' >"$work/table.tsv"
"$q7tool" dat build "$work/table.tsv" "$work/table.dat" || fail "dat build"
wrap "$work/table.dat" "$work/table" prefixed
printf '1\tHello\n2\tSecond line\\nwith a break\n300\t日本語\n' >"$work/texts.txt"
"$q7tool" stx build "$work/texts.txt" "$work/texts.stx" || fail "stx build"
wrap "$work/texts.stx" "$work/texts" prefixed
for kind in "srd face.srd face" "dat table.dat table" "stx texts.stx texts"; do
  set -- $kind
  "$q7tool" "$1" dump "$work/$2" >"$work/$3.plain" || fail "$1 dump of the plain file"
  "$q7tool" "$1" dump "$work/$3.zpts" >"$work/$3.zpts.dump" || fail "$1 dump of the container"
  cmp -s "$work/$3.plain" "$work/$3.zpts.dump" || fail "$1 dump of the container differs"
done
grep -q 'texture rgba8, 40 x 24, mips 6' "$work/face.plain" || fail "the texture is not described"

# Sound files: a stream, a wave bank, a cue sheet, a settings file (its "@UTF" table too).
make_noise_wav "$work/beep.wav" 1 24000 2400
"$q7tool" hca encode "$work/beep.wav" "$work/beep.hca" || fail "hca encode"
"$q7tool" awb pack "$work/bank.awb" "$work/beep.hca" "$work/beep.hca" || fail "awb pack"
printf 'sheet beeps\nwave 0 beep.hca\ncue 1 beep wave=0\n' >"$work/beeps.txt"
"$q7tool" acb build "$work/beeps.txt" "$work/beeps.acb" || fail "acb build"
printf 'name FILES\ncategory 0 se\n' >"$work/settings.txt"
"$q7tool" acf build "$work/settings.txt" "$work/settings.acf" || fail "acf build"
for file in beep.hca bank.awb beeps.acb settings.acf; do wrap "$work/$file" "$work/$file"; done
for kind in "hca info beep.hca" "awb list bank.awb" "acb list beeps.acb" "acf list settings.acf" \
            "utf dump settings.acf"; do
  set -- $kind
  "$q7tool" "$1" "$2" "$work/$3" >"$work/$3.$1.plain" || fail "$1 $2 of the plain file"
  "$q7tool" "$1" "$2" "$work/$3.cmp" >"$work/$3.$1.cmp" || fail "$1 $2 of the container"
  cmp -s "$work/$3.$1.plain" "$work/$3.$1.cmp" || fail "$1 $2 of the container differs"
done
"$q7tool" hca decode "$work/beep.hca" "$work/beep.plain.wav" || fail "hca decode of the plain file"
"$q7tool" hca decode "$work/beep.hca.cmp" "$work/beep.cmp.wav" || fail "hca decode of the container"
cmp -s "$work/beep.plain.wav" "$work/beep.cmp.wav" || fail "hca decode of the container differs"

# A container whose block is cut short, and one whose block claims too much.
size=$(stat -c %s "$work/pkg.cmp")
head -c $((size - 40)) "$work/pkg.cmp" >"$work/cut.ktc"
"$q7tool" ktc list "$work/cut.ktc" >/dev/null 2>"$work/cut.err" && fail "a cut container was listed"
grep -q 'compressed block' "$work/cut.err" || fail "no word of the compressed block: $(cat "$work/cut.err")"
"$q7tool" ktc pack "$work/tree" "$work/stored.ktc" || fail "ktc pack stored"
"$q7tool" cmp pack "$work/stored.ktc" "$work/big.ktc" --block 64 || fail "cmp pack --block 64"
"$q7tool" ktc list "$work/big.ktc" >/dev/null 2>&1 && fail "a block the file server cannot expand was taken"
echo "game files read through their containers"
