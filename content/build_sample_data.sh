#!/usr/bin/env bash
# Builds the sample game's data directory from content/ with q7tool:
#   partition_resident_win.cpk  game_resident/game_resident.ktc (tables, textures,
#                               resident sound banks), game_resident/game_resident_US.ktc
#                               (text tables), game_resident/adv_resident.KTC (its sound bank),
#                               game_resident/voice_resident.KTC and voice_resident_ENG.KTC
#                               (the voice sheets VOICE.acb and VOICE_ENG.acb)
#   partition_data_win.cpk      sound/BGM.awb, sound/JINGLE.awb, sound/MOVIE.awb,
#                               sound/VOICE.awb (the Japanese voices' wave bank)
#   partition_data_win_us.cpk   sound/VOICE_ENG.awb (the English voices' wave bank)
#   partition_table.txt         the archives' sizes and entry counts
# Usage: build_sample_data.sh Q7TOOL CONTENT_DIR DATA_DIR WORK_DIR
set -euo pipefail
q7tool="$1"
content="$2"
data="$3"
work="$4"

rm -rf "$work" "$data"
common="$work/common"      # game_resident.ktc
language="$work/language"  # game_resident_US.ktc
adv="$work/adv"            # adv_resident.KTC
voice="$work/voice"        # voice_resident.KTC
voice_eng="$work/voice_eng"  # voice_resident_ENG.KTC
sound="$work/sound"
resident="$work/archives/resident"
shared="$work/archives/data"
english="$work/archives/us"
mkdir -p "$common" "$language" "$adv" "$voice" "$voice_eng" "$sound" "$resident/game_resident" "$shared/sound" "$english/sound" "$data"

# The independent steps run side by side (each q7tool run is short; starting it dominates).
tables() {
  for tsv in "$content"/tables/*.tsv; do
    "$q7tool" dat build "$tsv" "$common/$(basename "$tsv" .tsv).dat"
  done
}
texts() {
  for txt in "$content"/text/*.txt; do
    "$q7tool" stx build "$txt" "$language/$(basename "$txt" .txt).stx"
  done
  for png in "$content"/textures/*.png; do
    "$q7tool" srd texture "$png" "$common/$(basename "$png" .png).srd"
  done
}
# Sounds: WAV from sox and espeak-ng, HCA from our encoder (music loops whole).
encode() {
  local wav="$1" name loop=()
  name="$(basename "$wav" .wav)"
  case "$name" in bgm_*) loop=(--loop 0 "$(( ($(stat -c %s "$wav") - 44) / 4 ))") ;; esac
  "$q7tool" hca encode "$wav" "$sound/$name.hca" "${loop[@]}" >/dev/null
}
sounds() {
  "$content/make_sounds.sh" "$content" "$sound"
  local wavs=("$sound"/*.wav) half
  half=$(( ${#wavs[@]} / 2 ))
  ( for wav in "${wavs[@]:0:$half}"; do encode "$wav"; done ) &
  local first=$!
  for wav in "${wavs[@]:$half}"; do encode "$wav"; done
  wait "$first"
}
tables & tables_job=$!
texts & texts_job=$!
sounds
wait "$tables_job"
wait "$texts_job"

# The cue sheets: their descriptions name the HCA files beside them.
"$q7tool" acf build "$content/sound/BriselQ7.acf.txt" "$common/BriselQ7.acf"
for desc in "$content"/sound/*.acb.txt; do
  name="$(basename "$desc" .acb.txt)"
  cp "$desc" "$sound/$name.txt"
  "$q7tool" acb build "$sound/$name.txt" "$sound/$name.acb"
done
cp "$sound/BGM.acb" "$sound/JINGLE.acb" "$sound/MOVIE.acb" "$sound/SE0_0.acb" "$common/"
cp "$sound/SE_ADV.acb" "$adv/"
# The voice language is the save's choice, apart from the text language: both
# voice packages are resident. The Japanese voices stream from the common
# archive; the English ones from the language archive, which every language
# but Japanese would carry.
cp "$sound/VOICE.acb" "$voice/"
cp "$sound/VOICE_ENG.acb" "$voice_eng/"
cp "$sound/BGM.awb" "$sound/JINGLE.awb" "$sound/MOVIE.awb" "$sound/VOICE.awb" "$shared/sound/"
cp "$sound/VOICE_ENG.awb" "$english/sound/"

"$q7tool" ktc pack "$common" "$resident/game_resident/game_resident.ktc" --lz
"$q7tool" ktc pack "$language" "$resident/game_resident/game_resident_US.ktc" --lz
"$q7tool" ktc pack "$adv" "$resident/game_resident/adv_resident.KTC"
"$q7tool" ktc pack "$voice" "$resident/game_resident/voice_resident.KTC"
"$q7tool" ktc pack "$voice_eng" "$resident/game_resident/voice_resident_ENG.KTC"

"$q7tool" cpk pack "$resident" "$data/partition_resident_win.cpk" --compress
"$q7tool" cpk pack "$shared" "$data/partition_data_win.cpk"
"$q7tool" cpk pack "$english" "$data/partition_data_win_us.cpk"
"$q7tool" cpk table "$data"
