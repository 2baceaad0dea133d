#!/usr/bin/env bash
# q7tool check over a data directory made by our writers: two partition
# archives (one CRILAYLA-compressed) holding a package with a texture, tables
# and a "$CMP"-wrapped resource container, HCA streams, a cue sheet with its
# wave bank and a settings file, plus loose sound banks, a story script and a
# story record table. Everything passes; then a cut archive, a cut package, a
# texture whose level data is short inside a package, a cut script and a
# record table of a broken record are each named, and the exit status is 1.
q7tool="$1"
png_pattern="$2"
. "$(dirname "$0")/script_common.sh"

src="$work/src"
common="$src/common"
second="$src/second"
data="$work/data"
mkdir -p "$common/chara" "$common/sound" "$second/table" "$src/pkg/face" "$data"

# The package: a texture with its level data, a data table, a text table, a plain file.
"$png_pattern" make 32 16 "$src/hero.png" || fail "png_pattern"
"$q7tool" srd texture "$src/hero.png" "$src/pkg/face/hero.srd" --mips || fail "srd texture"
printf 'name:LABEL\thp:u16\nhero\t120\n' >"$src/stats.tsv"
"$q7tool" dat build "$src/stats.tsv" "$src/pkg/stats.dat" || fail "dat build"
printf '1\tHello\n2\tGoodbye\n' >"$src/names.txt"
"$q7tool" stx build "$src/names.txt" "$src/pkg/names.stx" || fail "stx build"
seq 1 500 >"$src/pkg/notes.txt"
"$q7tool" ktc pack "$src/pkg" "$common/chara/hero.ktc" --lz || fail "ktc pack"

# A resource container stored as a compressed container in the archive.
"$q7tool" cmp pack "$src/pkg/face/hero.srd" "$common/chara/extra.srd" || fail "cmp pack"
cp "$src/pkg/face/hero.srdv" "$common/chara/extra.srdv"

# Sound: streams, a cue sheet with a memory and a streamed waveform, settings.
make_noise_wav "$src/a.wav" 1 24000 4800
make_noise_wav "$src/b.wav" 2 24000 2400
"$q7tool" hca encode "$src/a.wav" "$src/a.hca" || fail "hca encode a"
"$q7tool" hca encode "$src/b.wav" "$src/b.hca" || fail "hca encode b"
cp "$src/a.hca" "$common/sound/jingle.hca"
printf 'sheet voices\nwave 0 a.hca\nwave 1 b.hca stream\ncue 1 hello wave=0\ncue 2 bye wave=1\n' >"$src/voices.txt"
"$q7tool" acb build "$src/voices.txt" "$common/sound/voices.acb" || fail "acb build"
printf 'name CHECK\ncategory 0 voice\ndsp_setting DspBusSetting_0\nbus MasterOut\n' >"$src/settings.txt"
"$q7tool" acf build "$src/settings.txt" "$data/BriselQ7.acf" || fail "acf build"
"$q7tool" awb pack "$data/loose.awb" "$src/a.hca" "$src/b.hca" || fail "awb pack"
cp "$src/b.hca" "$data/loose.hca"
# A story script and a story record table of two 12-byte records.
printf 'label lab_Top\n    LOC 1\n    END\n' >"$src/story.txt"
"$q7tool" wrd build "$src/story.txt" "$data/story.wrd" || fail "wrd build"
head -c 24 /dev/zero >"$data/mapjump_data.dat"

cp "$src/pkg/stats.dat" "$src/pkg/names.stx" "$second/table/"
seq 1 2000 >"$second/table/long.txt"
"$q7tool" cpk pack "$common" "$data/partition_common.cpk" || fail "cpk pack common"
"$q7tool" cpk pack "$second" "$data/partition_second.cpk" --compress || fail "cpk pack second"

"$q7tool" check "$data" >"$work/good.out" || fail "check of a good directory: $(cat "$work/good.out")"
# 2 archives; common: hero.ktc and its 5 entries, extra.srd(v), jingle.hca,
# voices.acb(awb); second: 3 entries; loose: 5 files.
grep -qx 'checked 21 files, 0 failed' "$work/good.out" || fail "summary of a good directory: $(cat "$work/good.out")"

# Damage: a cut archive, a cut package, a package with a texture whose level data is short.
head -c 3000 "$data/partition_second.cpk" >"$data/partition_cut.cpk"
head -c 200 "$common/chara/hero.ktc" >"$common/chara/cut.ktc"
head -c 100 "$src/pkg/face/hero.srdv" >"$src/short.srdv"
mv "$src/short.srdv" "$src/pkg/face/hero.srdv"
"$q7tool" ktc pack "$src/pkg" "$common/chara/short.ktc" || fail "ktc pack short"
head -c 40 "$data/story.wrd" >"$work/cut.wrd" && mv "$work/cut.wrd" "$data/story.wrd"
head -c 30 /dev/zero >"$data/mapjump_data.dat"
"$q7tool" cpk pack "$common" "$data/partition_common.cpk" || fail "cpk pack damaged common"
"$q7tool" check "$data" >"$work/bad.out" 2>"$work/bad.err"
status=$?
[ "$status" -eq 1 ] || fail "check of a damaged directory exited $status: $(cat "$work/bad.out" "$work/bad.err")"
grep -q '^partition_cut\.cpk: ' "$work/bad.out" || fail "the cut archive is not named: $(cat "$work/bad.out")"
grep -q '^partition_common\.cpk:chara/cut\.ktc: package: ' "$work/bad.out" ||
  fail "the cut package is not named: $(cat "$work/bad.out")"
grep -q '^partition_common\.cpk:chara/short\.ktc/face/hero\.srd: resource container: .*"hero"' "$work/bad.out" ||
  fail "the short texture is not named: $(cat "$work/bad.out")"
grep -q '^story\.wrd: story script: ' "$work/bad.out" || fail "the cut script is not named: $(cat "$work/bad.out")"
grep -qx 'mapjump_data\.dat: record table: 30 bytes, records of 12' "$work/bad.out" ||
  fail "the broken record table is not named: $(cat "$work/bad.out")"
grep -q '^checked [0-9]* files, 5 failed$' "$work/bad.out" || fail "summary: $(cat "$work/bad.out")"
echo "check passed"
