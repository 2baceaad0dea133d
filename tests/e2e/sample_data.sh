#!/usr/bin/env bash
# The sample game's data build (build/<preset>/data/WIN): q7tool check passes
# on it, partition table included; the resident archive holds each package
# that GameResidentManager requests, with every table and text table the game
# loads from them, and both voice packages with their sheets, whose cues play
# from the wave banks in the archives; the story's label tables, script, text
# and data packages (the game's run on it is
# sample_boot.sh's); a damaged copy (a cut archive, an archive whose size no longer matches the
# table) fails check with one line on standard error.
q7tool="$1"
resident_names="$2"
data="$3"
. "$(dirname "$0")/script_common.sh"

[ -f "$data/partition_table.txt" ] || fail "no partition table in $data"
"$q7tool" check "$data" >"$work/good.out" 2>"$work/good.err" ||
  fail "check of the sample data: $(cat "$work/good.out" "$work/good.err")"
grep -q '^checked [0-9]* files, 0 failed$' "$work/good.out" || fail "summary: $(cat "$work/good.out")"
[ ! -s "$work/good.err" ] || fail "check wrote to stderr: $(cat "$work/good.err")"
for archive in partition_resident_win.cpk partition_data_win.cpk partition_data_win_us.cpk; do
  grep -q "^$archive	[0-9]*	[0-9]*	[01]\$" "$data/partition_table.txt" || fail "$archive is not in the partition table"
done

# Every resident package the game requests, and in them every file it loads.
"$resident_names" >"$work/names" || fail "resident_names"
"$q7tool" cpk unpack "$data/partition_resident_win.cpk" "$work/resident" >/dev/null || fail "cpk unpack"
common="" language=""
while read -r kind name; do
  [ "$kind" = package ] || continue
  [ -f "$work/resident/$name" ] || fail "the resident archive lacks the package $name"
  if [ -z "$common" ]; then common="$name"; else language="$name"; fi
done <"$work/names"
[ -n "$language" ] || fail "resident_names named no language package"
"$q7tool" ktc list "$work/resident/$common" >"$work/common.list" || fail "ktc list $common"
"$q7tool" ktc list "$work/resident/$language" >"$work/language.list" || fail "ktc list $language"
"$q7tool" ktc unpack "$work/resident/$common" "$work/common" >/dev/null || fail "ktc unpack $common"
# The casino difficulty tables are named by Casino.dat's rows (column 4 of its dump).
"$q7tool" dat dump "$work/common/Casino.dat" | tail -n +2 | cut -f4 | sed 's/^/table /' >>"$work/names"
tables=0 texts=0
while read -r kind name; do
  case "$kind" in
    table) grep -q " $name\$" "$work/common.list" || fail "$common lacks the table $name"; tables=$((tables + 1)) ;;
    text) grep -q " $name\$" "$work/language.list" || fail "$language lacks the text table $name"; texts=$((texts + 1)) ;;
  esac
done <"$work/names"
[ "$tables" -eq 46 ] || fail "$tables tables named, 46 expected"
[ "$texts" -eq 50 ] || fail "$texts text tables named, 50 expected"
for file in dummy_black.srd dummy_normal.srd dummy_distortion.srd font_line.srd font_bar.srd pad_texture.srd \
  pad_texture.srdv BriselQ7.acf BGM.acb JINGLE.acb MOVIE.acb SE0_0.acb SeBank.dat; do
  grep -q " $file\$" "$work/common.list" || fail "$common lacks $file"
done
# The text language's font (the game asks its language package for font 00),
# and the pad-icon pictures: four sets of 40 textures.
for file in q7_font00.stx q7_font00.srdv; do
  grep -q " $file\$" "$work/language.list" || fail "$language lacks $file"
done
[ "$("$q7tool" srd dump "$work/common/pad_texture.srd" | grep -c '^\$TXR')" -eq 160 ] ||
  fail "pad_texture.srd does not hold 160 textures"

# The voice packages of voice language 0 and 1 (GameSoundManager's names), each
# holding its sheet, whose cues play from the wave bank of the same name: the
# Japanese one in the common archive, the English one in the language archive.
"$q7tool" cpk unpack "$data/partition_data_win.cpk" "$work/data" >/dev/null || fail "cpk unpack data"
"$q7tool" cpk unpack "$data/partition_data_win_us.cpk" "$work/us" >/dev/null || fail "cpk unpack us"
[ -z "$(find "$work/us" -name '*.acb')" ] || fail "a loose cue sheet in the language archive: $(find "$work/us" -name '*.acb')"
for voice in "voice_resident.KTC VOICE $work/data" "voice_resident_ENG.KTC VOICE_ENG $work/us"; do
  read -r package sheet archive <<<"$voice"
  [ -f "$work/resident/game_resident/$package" ] || fail "the resident archive lacks game_resident/$package"
  "$q7tool" ktc unpack "$work/resident/game_resident/$package" "$work/$package" >/dev/null || fail "ktc unpack $package"
  [ -f "$work/$package/$sheet.acb" ] || fail "$package lacks $sheet.acb"
  [ -f "$archive/sound/$sheet.awb" ] || fail "no sound/$sheet.awb in $(basename "$archive")"
  "$q7tool" acb list "$work/$package/$sheet.acb" | awk 'NR > 2 { print $2 }' | sort >"$work/$sheet.cues" ||
    fail "acb list $sheet"
  out="$("$q7tool" acb render "$work/$package/$sheet.acb" V_VESKA_000 "$work/voice.wav" --awb "$archive/sound/$sheet.awb")" ||
    fail "render of $sheet: $out"
  [[ "$out" =~ ,\ [1-9][0-9]*\ frames ]] || fail "$sheet's cue plays nothing: $out"
done
[ -s "$work/VOICE.cues" ] && cmp -s "$work/VOICE.cues" "$work/VOICE_ENG.cues" ||
  fail "the voice sheets differ in their cues: $(diff "$work/VOICE.cues" "$work/VOICE_ENG.cues")"

# The story: the nineteen label tables in the common package; the prologue's
# script package (common archive) and text package (language archive) under
# the names script loading asks for, the five story data packages; every flag
# and work-variable name the scripts use stands in its label table.
for label in bg bgm camera chara command cutin filename flash flg jingle map mode movie param spw wak se sound_param voice; do
  grep -q " ${label}_label\.dat\$" "$work/common.list" || fail "$common lacks ${label}_label.dat"
done
story() {  # ARCHIVE_DIR PACKAGE ENTRY...
  local dir="$1" package="$2"
  shift 2
  [ -f "$dir/$package" ] || fail "no $package in $(basename "$dir")"
  "$q7tool" ktc list "$dir/$package" >"$work/story.list" || fail "ktc list $package"
  for entry in "$@"; do grep -q " $entry\$" "$work/story.list" || fail "$package lacks $entry"; done
}
story "$work/data" wrd_script/006/chap0.KTC prologue_top.wrd prologue_sub.wrd
story "$work/us" wrd_script/006/chap0_text_US.KTC prologue_top.stx prologue_sub.stx
story "$work/data" wrd_data/grimbaulz_anim_data.KTC grimbaulz_anim.dat
story "$work/data" wrd_data/mapjump_data.KTC mapjump_data.dat
story "$work/data" wrd_data/mpf_data.KTC mpf_setting.dat mpf_map.dat mpf_cursol.dat
story "$work/data" wrd_data/charaeffectanim.KTC chareffectanim.dat
story "$work/us" wrd_data/map_obj_name_text_US.KTC HARBOUR_text.stx DORM_text.stx
"$q7tool" ktc unpack "$work/data/wrd_script/006/chap0.KTC" "$work/chap0" >/dev/null || fail "ktc unpack chap0"
"$q7tool" wrd dump "$work/chap0/prologue_top.wrd" >"$work/prologue.txt" || fail "wrd dump prologue_top"
"$q7tool" wrd dump "$work/chap0/prologue_sub.wrd" >>"$work/prologue.txt" || fail "wrd dump prologue_sub"
grep -q "SUB chap0/prologue_sub lab_Top" "$work/prologue.txt" || fail "the prologue calls no sub-script"
for kind in flg wak; do
  "$q7tool" dat dump "$work/common/${kind}_label.dat" | cut -f1 >"$work/$kind.names" || fail "dat dump ${kind}_label"
done
for name in $(grep -o '\bflg[A-Za-z0-9_]*' "$work/prologue.txt" | sort -u); do
  grep -qx "$name" "$work/flg.names" || fail "flg_label.dat lacks $name"
done
for name in $(grep -o '\bwk[A-Za-z0-9_]*' "$work/prologue.txt" | sort -u); do
  grep -qx "$name" "$work/wak.names" || fail "wak_label.dat lacks $name"
done

# Damage: a cut archive, then an archive that reads well but is no longer the
# size the table gives.
damaged() {
  local what="$1"
  "$q7tool" check "$work/bad" >"$work/bad.out" 2>"$work/bad.err"
  local status=$?
  [ "$status" -eq 1 ] || fail "check of $what exited $status: $(cat "$work/bad.out" "$work/bad.err")"
  [ "$(wc -l <"$work/bad.err")" -eq 1 ] || fail "check of $what: not one line on stderr: $(cat "$work/bad.err")"
}
cp -r "$data" "$work/bad"
head -c 20000 "$data/partition_data_win.cpk" >"$work/bad/partition_data_win.cpk"
damaged "a cut archive"
grep -q '^partition_data_win\.cpk' "$work/bad.out" || fail "the cut archive is not named: $(cat "$work/bad.out")"
grep -q '^partition_table\.txt: partition_data_win\.cpk: ' "$work/bad.out" ||
  fail "the table's record of the cut archive is not named: $(cat "$work/bad.out")"

rm -rf "$work/bad"
cp -r "$data" "$work/bad"
head -c 4096 /dev/zero >>"$work/bad/partition_data_win_us.cpk"
damaged "a longer archive"
grep -qx "partition_table\.txt: partition_data_win_us\.cpk: size $(stat -c %s "$work/bad/partition_data_win_us.cpk"), the table says $(stat -c %s "$data/partition_data_win_us.cpk")" "$work/bad.out" ||
  fail "the size change is not named: $(cat "$work/bad.out")"
grep -qx 'checked [0-9]* files, 1 failed' "$work/bad.out" || fail "summary: $(cat "$work/bad.out")"

# A broken table file is named too.
rm -rf "$work/bad"
cp -r "$data" "$work/bad"
printf 'partition_resident_win.cpk\t12\n' >"$work/bad/partition_table.txt"
damaged "a broken table file"
grep -qx 'partition_table\.txt: line 1: expected NAME<TAB>SIZE<TAB>ENTRY_COUNT<TAB>FLAG' "$work/bad.out" ||
  fail "the broken table is not named: $(cat "$work/bad.out")"
echo "sample data passed"
