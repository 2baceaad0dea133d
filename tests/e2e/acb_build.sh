#!/usr/bin/env bash
# q7tool acb build and list over a description of stream, memory and raw waves
# (HCA streams made by q7tool hca encode from generated WAV files); the stream
# bank written beside the sheet and a bank from awb pack are listed, and every
# waveform listed is cut out of its bank and compared with its source file.
# Damaged descriptions, sheets and banks are refused.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

# The bytes of a bank between a position and a size.
cut_out() { tail -c +$(($2 + 1)) "$1" | head -c "$3"; }

mkdir -p "$work/src" "$work/out"
make_noise_wav "$work/title.wav" 2 48000 24000
make_noise_wav "$work/click.wav" 1 24000 2400
"$q7tool" hca encode "$work/title.wav" "$work/src/title.hca" || fail "hca encode title"
"$q7tool" hca encode "$work/click.wav" "$work/src/click.hca" || fail "hca encode click"
head -c 777 /dev/urandom >"$work/src/raw.bin"

cat >"$work/src/sheet.txt" <<'DESC'
# a test sheet
sheet TEST
wave 0 title.hca stream loop
wave 5 click.hca
wave 9 raw.bin channels=1 rate=1000 samples=1500
cue 10 bgm_title sequence=sequential
  track wave=0
  volume 0.5
cue 3 se_click wave=5
cue 7 se_mix synth=random
  track wave=5 weight=40
  track wave=9 weight=60
DESC

"$q7tool" acb build "$work/src/sheet.txt" "$work/out/test.acb" || fail "acb build"
[ -s "$work/out/test.awb" ] || fail "no stream bank beside the sheet"
"$q7tool" acb list "$work/out/test.acb" >"$work/list.txt" || fail "acb list"
head -1 "$work/list.txt" | grep -q '^cue sheet TEST: 3 cues, version 0x01280200$' || fail "list header: $(head -1 "$work/list.txt")"
grep -q '^3 se_click 100 waveform 5:memory$' "$work/list.txt" || fail "se_click: $(cat "$work/list.txt")"
grep -q '^7 se_mix 1500 synth/random 5:memory,9:memory$' "$work/list.txt" || fail "se_mix: $(cat "$work/list.txt")"
# Its waveform loops: a cue without end.
grep -q '^10 bgm_title endless sequence/sequential 0:stream$' "$work/list.txt" || fail "bgm_title: $(cat "$work/list.txt")"
[ "$(wc -l <"$work/list.txt")" -eq 5 ] || fail "listing has extra lines"

# The stream bank holds the title stream, byte for byte.
"$q7tool" awb list "$work/out/test.awb" >"$work/stream.txt" || fail "awb list of the stream bank"
grep -q '^AFS2 bank: 1 waveforms' "$work/stream.txt" || fail "stream bank header: $(head -1 "$work/stream.txt")"
read -r id position size < <(sed -n 3p "$work/stream.txt")
[ "$id" = 0 ] || fail "stream bank id $id"
cut_out "$work/out/test.awb" "$position" "$size" | cmp -s - "$work/src/title.hca" || fail "stream bank bytes"

# A packed bank: IDs in argument order, each waveform identical to its file.
"$q7tool" awb pack "$work/bank.awb" "$work/src/title.hca" "$work/src/click.hca" "$work/src/raw.bin" || fail "awb pack"
"$q7tool" awb list "$work/bank.awb" >"$work/bank.txt" || fail "awb list"
[ "$(wc -l <"$work/bank.txt")" -eq 5 ] || fail "bank listing: $(cat "$work/bank.txt")"
files=("$work/src/title.hca" "$work/src/click.hca" "$work/src/raw.bin")
n=0
while read -r id position size; do
  [ "$id" = "$n" ] || fail "bank id $id at $n"
  [ "$size" -eq "$(stat -c %s "${files[$n]}")" ] || fail "bank size of $id"
  [ $((position % 32)) -eq 0 ] || fail "bank position $position not aligned"
  cut_out "$work/bank.awb" "$position" "$size" | cmp -s - "${files[$n]}" || fail "bank bytes of $id"
  n=$((n + 1))
done < <(tail -n +3 "$work/bank.txt")
[ "$n" -eq 3 ] || fail "bank listed $n waveforms"

# A settings file from its text form; a sheet that names it carries its hash
# and loads while it is registered (acb render registers it with --acf).
printf 'name TEST\ncategory 0 bgm\ncategory 1 se group=1\ndsp_setting DspBusSetting_0\nbus MasterOut\n' \
  >"$work/src/settings.txt"
"$q7tool" acf build "$work/src/settings.txt" "$work/src/settings.acf" || fail "acf build"
"$q7tool" acf list "$work/src/settings.acf" >"$work/acf.txt" || fail "acf list"
grep -q '^category 1 se group=1$' "$work/acf.txt" || fail "acf list: $(cat "$work/acf.txt")"
printf 'sheet HASHED\nacf settings.acf\nwave 5 click.hca\ncue 1 click wave=5\n' >"$work/src/hashed.txt"
"$q7tool" acb build "$work/src/hashed.txt" "$work/out/hashed.acb" || fail "acb build with a settings file"
"$q7tool" acb render "$work/out/hashed.acb" click "$work/out/click.wav" --acf "$work/src/settings.acf" >/dev/null ||
  fail "render with the settings file"

# Refusals: a description error names its line; cut files are not read.
printf 'sheet X\nwave 1 raw.bin channels=1 rate=8000 samples=1\ncue 1 a\n  track wave=2\n' >"$work/src/bad.txt"
if "$q7tool" acb build "$work/src/bad.txt" "$work/out/bad.acb" 2>"$work/err.txt"; then fail "bad description built"; fi
grep -q 'line 4: unknown wave 2' "$work/err.txt" || fail "error line: $(cat "$work/err.txt")"
printf 'wave 1 missing.hca\n' >"$work/src/missing.txt"
if "$q7tool" acb build "$work/src/missing.txt" "$work/out/m.acb" 2>/dev/null; then fail "missing wave file built"; fi
head -c 200 "$work/out/test.acb" >"$work/cut.acb"
if "$q7tool" acb list "$work/cut.acb" >/dev/null 2>"$work/err.txt"; then fail "cut sheet listed"; fi
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "cut sheet: not one line: $(cat "$work/err.txt")"
grep -q 'not a readable cue sheet: its header is not an "@UTF" table the reader takes' "$work/err.txt" ||
  fail "cut sheet: $(cat "$work/err.txt")"
head -c 100 "$work/src/settings.acf" >"$work/cut.acf"
if "$q7tool" acf list "$work/cut.acf" >/dev/null 2>"$work/err.txt"; then fail "cut settings listed"; fi
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "cut settings: not one line: $(cat "$work/err.txt")"
grep -q 'not a readable settings file: its header is not an "@UTF" table the reader takes' "$work/err.txt" ||
  fail "cut settings: $(cat "$work/err.txt")"
head -c 20 "$work/bank.awb" >"$work/cut.awb"
if "$q7tool" awb list "$work/cut.awb" >/dev/null 2>&1; then fail "cut bank listed"; fi
# Cut inside its last waveform: the header reads, the waveform does not fit.
head -c $(($(stat -c %s "$work/bank.awb") - 100)) "$work/bank.awb" >"$work/short.awb"
for verb in list unpack; do
  args=("$work/short.awb")
  [ $verb = unpack ] && args+=("$work/short_waves" --layout "$work/short.layout")
  if "$q7tool" awb $verb "${args[@]}" >/dev/null 2>"$work/err.txt"; then
    fail "awb $verb took a bank cut inside its last waveform"
  fi
  [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "awb $verb: not one line: $(cat "$work/err.txt")"
  grep -q "waveform 2 (ID 2): bytes .* run past the bank's" "$work/err.txt" || fail "awb $verb: $(cat "$work/err.txt")"
done
# A bank another writer laid out (a header byte the reader skips, bytes after
# the last waveform) unpacks with its layout and packs back to the same bytes.
cp "$work/bank.awb" "$work/foreign.awb"
printf '\3' | dd of="$work/foreign.awb" bs=1 seek=14 conv=notrunc 2>/dev/null
printf 'tail' >>"$work/foreign.awb"
"$q7tool" awb unpack "$work/foreign.awb" "$work/waves" --layout "$work/foreign.layout" || fail "awb unpack --layout"
cmp -s "$work/waves/00001.hca" "$work/src/click.hca" || fail "waveform 1 unpacked differs"
"$q7tool" awb pack "$work/foreign_again.awb" --layout "$work/foreign.layout" "$work/waves" || fail "awb pack --layout"
cmp -s "$work/foreign.awb" "$work/foreign_again.awb" || fail "packing with the layout gave other bytes"
# Cue sheets and settings files unpack with their layouts and pack back to the
# same bytes, the memory bank's waveforms as files; one another writer laid
# out (bytes after the tables) too.
"$q7tool" acb unpack "$work/out/test.acb" "$work/sheet" --layout "$work/sheet.layout" || fail "acb unpack --layout"
ls "$work/sheet/memory/"*.hca >/dev/null 2>&1 || fail "no memory waveforms unpacked"
"$q7tool" acb pack "$work/sheet_again.acb" --layout "$work/sheet.layout" "$work/sheet" || fail "acb pack --layout"
cmp -s "$work/out/test.acb" "$work/sheet_again.acb" || fail "the sheet packed from its layout differs"
cp "$work/out/test.acb" "$work/foreign.acb"
printf 'tail' >>"$work/foreign.acb"
"$q7tool" acb unpack "$work/foreign.acb" "$work/fsheet" --layout "$work/fsheet.layout" || fail "acb unpack foreign"
"$q7tool" acb pack "$work/fsheet_again.acb" --layout "$work/fsheet.layout" "$work/fsheet" || fail "acb pack foreign"
cmp -s "$work/foreign.acb" "$work/fsheet_again.acb" || fail "the foreign sheet packed from its layout differs"
"$q7tool" acf unpack "$work/src/settings.acf" --layout "$work/acf.layout" || fail "acf unpack --layout"
"$q7tool" acf pack "$work/settings_again.acf" --layout "$work/acf.layout" || fail "acf pack --layout"
cmp -s "$work/src/settings.acf" "$work/settings_again.acf" || fail "the settings packed from their layout differ"
if "$q7tool" acb unpack "$work/cut.acb" "$work/cut" --layout "$work/cut.layout" 2>"$work/err.txt"; then
  fail "a cut sheet unpacked"
fi
grep -q 'not a cue sheet the reader loads: its header' "$work/err.txt" || fail "cut sheet: $(cat "$work/err.txt")"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "acb unpack of a cut sheet: not one line: $(cat "$work/err.txt")"
echo "PASS"
