#!/usr/bin/env bash
# Builds the sample game's data directory from content/ with q7tool:
#   partition_resident_win.cpk  game_resident/game_resident.ktc (tables, textures,
#                               resident sound banks), game_resident/game_resident_US.ktc
#                               (text tables), game_resident/adv_resident.KTC,
#                               vodeza_resident.KTC (the date mode's, the same bank) and
#                               trial_resident.KTC (the modes' sound banks),
#                               game_resident/prologue_resident.KTC (the prologue's sound bank),
#                               game_resident/voice_resident.KTC and voice_resident_ENG.KTC
#                               (the voice sheets VOICE.acb and VOICE_ENG.acb)
#   partition_data_win.cpk      sound/BGM.awb, sound/JINGLE.awb, sound/MOVIE.awb,
#                               sound/VOICE.awb (the Japanese voices' wave bank);
#                               the music visualisers sound/<cue>.vis (vis make);
#                               the test movie movie/movie_90.mp4 (MAKE_MOVIE bars);
#                               the story scripts' packages wrd_script/006/<group>.KTC
#                               and the story data wrd_data/*.KTC; the flash screens
#                               flash/adv/adv_kaiwa_window.ktc, flash/adv/adv_choices.ktc
#                               flash/title/title_menu.ktc and the date mode's confirmation
#                               window flash/vodeza/vodeza_window.ktc, its three-way answers
#                               vodeza_3taku.ktc, the destination list's dot filters
#                               vodeza_dot_filter_base.ktc and vodeza_dot_filter.ktc and the
#                               diagnosis card vodeza_sindan_chara.ktc, the HUD's
#                               vodeza_bgm.ktc, vodeza_visualiser.ktc, vodeza_drink.ktc,
#                               vodeza_date_ticket.ktc and flash/adv/adv_casino_coin.ktc; chapter 6's menu
#                               panels flash/adv/adv_6_m_main_bg, main_ef, main_01_scroll,
#                               sub_bg, sub_ef (chapter6/menu_panel.txt); the trial result screen's
#                               flash/trial/t_resultt_bg.ktc, t_resultt_list_scroll.ktc and
#                               the chapters' backdrops flash/trial/program/t_resultt_bg_img/
#                               t_resultt_bg_000_DXT1.ktc to _005_ (its other five screens,
#                               t_resultt_<part>_US.ktc, in the English archive);
#                               the extras' backgrounds
#                               flash/gallery/program/g_bg_image/g_bg_00.ktc to _02
#                               (gallery/g_bg.txt with each picture)
#   partition_data_win_us.cpk   sound/VOICE_ENG.awb (the English voices' wave bank);
#                               the captioned story movie movie/movie_03_US.mp4 (MAKE_MOVIE captioned);
#                               the story scenes' font trial_font/game_font17_US.ktc;
#                               the scripts' English texts wrd_script/006/<group>_text_US.KTC
#                               and wrd_data/map_obj_name_text_US.KTC; chapter 1's debate
#                               data wrd_data/nonstop_01_US.KTC, panic_01_US.KTC and
#                               hanron_01_US.KTC, and in the shared archive
#                               wrd_data/scrum_01.KTC (content/debate/); the name plate
#                               flash/adv/adv_window_name_US.ktc; the date mode's title
#                               flash/vodeza/vodeza_title_US.ktc and its menu
#                               flash/vodeza/vodeza_title_sele_US.ktc, the date list
#                               vodeza_date_list_US.ktc and view vodeza_date_view_US.ktc, the
#                               diagnosis vodeza_sindan_US.ktc, the day banner vodeza_day_US.ktc
#                               and vodeza_day_change_US.ktc, the HUD's vodeza_bgm_base_US.ktc;
#                               chapter 6's language panels
#                               flash/adv/adv_6_m_*_US.ktc
#                               the sound-effect checker's package test/se_checker/se_checker.KTC
#                               (se_checker.dat from test/se_checker/se_checker.tsv)
#                               and the board game's tables minigame/rsc/Success.ktc
#                               (Board.dat from minigame/rsc/Success/Board.tsv)
#                               the start-up package boot/startup_US.KTC (the caution
#                               screens and the logo picture, below)
#                               the name plate's name pictures flash/adv/ktcpack/chara_name_US.ktc
#                               (one chara_name_<id>.ktc package a speaker, drawn by
#                               MAKE_NAME_PICTURES from names/chara_name_US.tsv)
#   boot/movie_logo.mp4         the boot movie (MAKE_MOVIE logo), loose in the data directory
#   partition_table.txt         the archives' sizes and entry counts
# Last, "q7tool check" reads the whole directory as the game would: a fault it
# finds fails the build. Before anything, Chapter.dat's script references are
# checked against scripts/.
# The fonts: game_resident_US.ktc holds the text language's font q7_font00.stx/.srdv,
# rasterised from FONT for the characters of every text table here and of
# fonts/base_chars.txt (every character of that file: printable ASCII for the numbers
# of DIG tags and the fallback character, common punctuation) and of
# fonts/debug_menu_chars.txt (the debug menus' own labels, so that a person can
# read them); game_resident.ktc the pad-icon pictures pad_texture.srd/.srdv
# (drawn by MAKE_PAD_TEXTURE) beside the font sprites' line and bar pictures
# font_line.srd/font_bar.srd (drawn by MAKE_FONT_DECORATIONS) and the particles' picture
# particle.srd (drawn by MAKE_PARTICLE_TEXTURE). The trial fonts under trial_font/ are
# drawn from the same characters: number 17 (the story scenes' second font) and
# chapter 1's own, game_font01_1_US.ktc with q7_font01_1.stx/.srdv; the anagram's
# stage font game_font20_US.ktc with q7_font20.stx/.srdv.
# The flash screens: flash/<folder>/<name>.txt (flash build) with the textures
# MAKE_FLASH_TEXTURES draws, packed as flash/<folder>/<name>.ktc; a name ending
# in _<L> (a language word) goes to that language's archive, the others to
# partition_data_win.cpk.
# The start-up package boot/startup_<L>.KTC of the language archive: the caution
# screens caution_download.sfl and caution_gro.sfl (boot/*.txt, flash build)
# with their textures caution_download_<L>.srd and caution_gro_<L>.srd, and the
# logo picture studio_logo.srd (the package's one other ".srd"), all drawn by
# MAKE_FLASH_TEXTURES.
# Usage: build_sample_data.sh Q7TOOL CONTENT_DIR DATA_DIR WORK_DIR FONT MAKE_PAD_TEXTURE MAKE_FONT_DECORATIONS
#        MAKE_FLASH_TEXTURES MAKE_PARTICLE_TEXTURE MAKE_MOVIE MAKE_NAME_PICTURES MAKE_ANAGRAM_TEXTURES
#        MAKE_SEA_TEXTURE (which draws the sea's normal map sea.srd of game_resident.ktc, beside particle.srd)
#        MAKE_MENU6_PICTURES (chapter 6's special menu's pictures, adv_6_m.srd)
set -euo pipefail
q7tool="$1"
content="$2"
data="$3"
work="$4"
font="$5"
make_pad_texture="$6"
make_font_decorations="$7"
make_flash_textures="$8"
make_particle_texture="$9"
make_movie="${10}"
make_name_pictures="${11}"
make_anagram_textures="${12}"
make_sea_texture="${13}"
make_menu6_pictures="${14}"

# Every script reference of Chapter.dat ("group/name" in its script columns,
# 5 to 8) names a script of scripts/: a chapter the debug main menu offers
# must start.
missing="$(grep -v '^#' "$content/tables/Chapter.tsv" | tail -n +2 | awk -F'\t' '{
  for (column = 5; column <= 8; ++column) if ($column != "") print $1 "\t" $column }' |
  while IFS=$'\t' read -r label reference; do
    [ -f "$content/scripts/$reference.txt" ] || echo "tables/Chapter.tsv: $label names the script \"$reference\", which is not in scripts/"
  done)"
[ -z "$missing" ] || { echo "$missing" >&2; exit 1; }

# The data is built beside the finished directory and takes its place at the end,
# so a test or a game reading the data while it is rebuilt never sees it half made.
finished="$data"
data="$finished.new"
rm -rf "$work" "$data"
common="$work/common"      # game_resident.ktc
language="$work/language"  # game_resident_US.ktc
adv="$work/adv"            # adv_resident.KTC
vodeza="$work/vodeza"      # vodeza_resident.KTC
trial="$work/trial"        # trial_resident.KTC
voice="$work/voice"        # voice_resident.KTC
voice_eng="$work/voice_eng"  # voice_resident_ENG.KTC
prologue="$work/prologue"  # prologue_resident.KTC
sound="$work/sound"
resident="$work/archives/resident"
shared="$work/archives/data"
english="$work/archives/us"
mkdir -p "$common" "$language" "$adv" "$vodeza" "$trial" "$voice" "$voice_eng" "$prologue" "$sound" "$resident/game_resident" "$shared/sound" "$english/sound" "$data"

# The independent steps run side by side (each q7tool run is short; starting it dominates).
# Each runs as a job of its own (its own process group, so that it can be ended
# whole) under set -e: a step on the left of && would not stop at a failing
# command. A job that fails tells the build, which ends the other jobs and stops
# (status 1) after the failing step's message.
set -m
build_pid=$$
jobs_started=()
stop_jobs() {
  local job
  # The job's shell first, so that it reports nothing of its ended command; then what it ran.
  for job in "${jobs_started[@]}"; do
    kill -KILL "$job" 2>/dev/null || true
    kill -TERM -- "-$job" 2>/dev/null || true
  done
}
trap 'stop_jobs' EXIT
trap 'echo "build_sample_data.sh: a step failed; the data build stops" >&2; exit 1' USR1
trap 'exit 130' INT
trap 'exit 143' TERM
# job NAME STEP...: runs the steps one after the other in the background.
job() {
  local name="$1"
  shift
  (
    trap 'status=$?; if [ "$status" -ne 0 ]; then echo "build_sample_data.sh: $name failed (status $status)" >&2; kill -USR1 "$build_pid"; fi' EXIT
    local step
    for step in "$@"; do "$step"; done
  ) &
  jobs_started+=("$!")
}
tables() {
  for tsv in "$content"/tables/*.tsv "$content"/labels/*.tsv; do
    "$q7tool" dat build "$tsv" "$common/$(basename "$tsv" .tsv).dat"
  done
  # The maps' medals: fixed records, not a data table.
  "$content/make_records.sh" "$content/tables/map_reaction_medal.txt" "$common/map_reaction_medal.dat"
}
# The archive of a language's files (only English texts are shipped).
# One picture (FILE.srd and its FILE.srdv) as a package of its own whose
# container is "texture.srd": picture_package FILE.srd WORK_DIR OUT.ktc.
picture_package() {
  mkdir -p "$2"
  cp "$1" "$2/texture.srd"
  cp "${1}v" "$2/texture.srdv"
  "$q7tool" ktc pack "$2" "$3"
}
language_archive() {
  case "$1" in
    US) echo "$english" ;;
    *) echo "no archive for the language $1" >&2; return 1 ;;
  esac
}
# A text package: every SRC/*.txt built into a text table under WORK, packed into OUT.
text_package() {
  local src="$1" work_dir="$2" out="$3" txt
  mkdir -p "$work_dir"
  for txt in "$src"*.txt; do
    "$q7tool" stx build "$txt" "$work_dir/$(basename "$txt" .txt).stx"
  done
  "$q7tool" ktc pack "$work_dir" "$out"
}
# Story scripts: scripts/<group>/*.txt (assembler text) make the group's script
# package, scripts/<group>/text_<L>/*.txt its text package in language L. The
# groups chap1-chap6 and Trial have one script package per language.
scripts() {
  local folder="wrd_script/006" group_dir group texts language archive txt
  for group_dir in "$content"/scripts/*/; do
    group="$(basename "$group_dir")"
    mkdir -p "$work/scripts/$group"
    for txt in "$group_dir"*.txt; do
      "$q7tool" wrd build "$txt" "$work/scripts/$group/$(basename "$txt" .txt).wrd"
    done
    for texts in "$group_dir"text_*/; do
      language="$(basename "$texts")"
      language="${language#text_}"
      archive="$(language_archive "$language")"
      mkdir -p "$archive/$folder"
      text_package "$texts" "$work/scripts/${group}_text_$language" "$archive/$folder/${group}_text_$language.KTC"
      case "$group" in
        chap[1-6] | Trial) "$q7tool" ktc pack "$work/scripts/$group" "$archive/$folder/${group}_$language.KTC" ;;
      esac
    done
    case "$group" in
      chap[1-6] | Trial) ;;
      *)
        mkdir -p "$shared/$folder"
        "$q7tool" ktc pack "$work/scripts/$group" "$shared/$folder/$group.KTC"
        ;;
    esac
  done
}
# The six story data packages the script commands read (wrd_data/*.txt are
# record tables, made by make_records.sh; map_obj_name_text_<L>/ the maps'
# object names in language L).
story_data() {
  local data="$work/wrd_data" texts language archive
  mkdir -p "$data/grimbaulz_anim_data" "$data/mapjump_data" "$data/mpf_data" "$data/charaeffectanim" "$shared/wrd_data"
  "$content/make_records.sh" "$content/wrd_data/grimbaulz_anim.txt" "$data/grimbaulz_anim_data/grimbaulz_anim.dat"
  "$content/make_records.sh" "$content/wrd_data/mapjump_data.txt" "$data/mapjump_data/mapjump_data.dat"
  for table in mpf_setting mpf_map mpf_cursol; do
    "$content/make_records.sh" "$content/wrd_data/$table.txt" "$data/mpf_data/$table.dat"
  done
  "$content/make_records.sh" "$content/wrd_data/chareffectanim.txt" "$data/charaeffectanim/chareffectanim.dat"
  # The closing-argument comic's data, one file per chapter (content/climax/).
  mkdir -p "$data/climax_data"
  for desc in "$content"/climax/climax_data_*.txt; do
    "$q7tool" climax build "$desc" "$data/climax_data/$(basename "$desc" .txt).dat"
  done
  for package in grimbaulz_anim_data mapjump_data mpf_data charaeffectanim climax_data; do
    "$q7tool" ktc pack "$data/$package" "$shared/wrd_data/$package.KTC"
  done
  # The debate packages, one a folder content/debate/<name>_<L>/: each text
  # form built by q7tool debate into wrd_data/<name>_<L>.KTC of language L.
  local folder name desc
  for folder in "$content"/debate/*_*/; do
    name="$(basename "$folder")"
    language="${name##*_}"
    # A folder named by its chapter alone (scrum_01) holds no language's words.
    case "$language" in
      [0-9]*) archive="$shared" ;;
      *) archive="$(language_archive "$language")" ;;
    esac
    mkdir -p "$data/$name" "$archive/wrd_data"
    for desc in "$folder"*.txt; do
      "$q7tool" debate build "$desc" "$data/$name/$(basename "$desc" .txt).dat"
    done
    "$q7tool" ktc pack "$data/$name" "$archive/wrd_data/$name.KTC"
  done
  for texts in "$content"/wrd_data/map_obj_name_text_*/; do
    language="$(basename "$texts")"
    language="${language#map_obj_name_text_}"
    archive="$(language_archive "$language")"
    mkdir -p "$archive/wrd_data"
    text_package "$texts" "$data/map_obj_name_text_$language" "$archive/wrd_data/map_obj_name_text_$language.KTC"
  done
}
# The flash screens; each package's textures are named after the screen
# (a language's screen shares the textures of its name without the language word).
flash() {
  local textures="$work/flash_textures" desc folder name base language archive
  mkdir -p "$textures"
  "$make_flash_textures" "$textures" "$font"
  # The message scenes' event window is drawn with the conversation window's pictures.
  cp "$textures/adv_kaiwa_window.srd" "$textures/adv_event_window.srd"
  cp "$textures/adv_kaiwa_window.srdv" "$textures/adv_event_window.srdv"
  # The date's name plate is drawn with the adventure's pictures.
  cp "$textures/adv_window_name.srd" "$textures/vodeza_window_name.srd"
  cp "$textures/adv_window_name.srdv" "$textures/vodeza_window_name.srdv"
  for desc in "$content"/flash/*/*.txt; do
    folder="$(basename "$(dirname "$desc")")"
    name="$(basename "$desc" .txt)"
    base="$name"
    archive="$shared"
    case "$name" in
      *_US) language="${name##*_}"; base="${name%_*}"; archive="$(language_archive "$language")" ;;
    esac
    mkdir -p "$archive/flash/$folder"
    "$q7tool" flash build "$desc" "$archive/flash/$folder/$name.ktc" --package "$textures/$base.srd"
  done
  # The trial result screen's chapter backdrops: a package of one texture.srd each.
  local chapter dir
  mkdir -p "$shared/flash/trial/program/t_resultt_bg_img"
  for chapter in 000 001 002 003 004 005; do
    picture_package "$textures/t_resultt_bg_$chapter.srd" "$work/t_resultt_bg_$chapter" \
      "$shared/flash/trial/program/t_resultt_bg_img/t_resultt_bg_${chapter}_DXT1.ktc"
  done
  # The story's program pictures: one package of a texture.srd each, by the
  # name the label tables give ("program_<folder>_<name>.srd").
  local picture rest
  for picture in "$textures"/program_*.srd; do
    rest="$(basename "$picture" .srd)"
    rest="${rest#program_}"
    case "$rest" in
      bg_data_*) folder="bg_data"; name="${rest#bg_data_}" ;;
      *) folder="${rest%%_*}"; name="${rest#*_}" ;;
    esac
    mkdir -p "$shared/flash/common/program/$folder"
    picture_package "$picture" "$work/program_$rest" "$shared/flash/common/program/$folder/$name.ktc"
  done
  # The closing comic's piece pictures: one package of each piece's container
  # ("koma_01_NN.srd") and the locked piece's ("koma_999.srd").
  mkdir -p "$shared/flash/climax/ktcpack"
  "$q7tool" ktc pack "$textures/climax_koma_01" "$shared/flash/climax/ktcpack/climax_koma_01.ktc"
  # The key-item screen's pictures of chapter 2: one package of the four key
  # pictures' containers ("key_2_<n>.srd").
  mkdir -p "$shared/flash/adv/ktcpack"
  "$q7tool" ktc pack "$textures/key_02" "$shared/flash/adv/ktcpack/key_02.ktc"
  # The debate preparation's chapter backgrounds ("br_bg_bg_NN.srd"): one
  # package of a texture.srd each, flash/common/program/br_bg/bg_NN.ktc.
  mkdir -p "$shared/flash/common/program/br_bg"
  for picture in "$textures"/br_bg_bg_*.srd; do
    name="$(basename "$picture" .srd)"
    name="${name#br_bg_}"
    picture_package "$picture" "$work/br_bg_$name" "$shared/flash/common/program/br_bg/$name.ktc"
  done
  # The extras' backgrounds ("g_bg_NN.srd"): the screen of gallery/g_bg.txt
  # with each picture, flash/gallery/program/g_bg_image/g_bg_NN.ktc.
  mkdir -p "$shared/flash/gallery/program/g_bg_image"
  for picture in "$textures"/g_bg_*.srd; do
    name="$(basename "$picture" .srd)"
    "$q7tool" flash build "$content/gallery/g_bg.txt" "$shared/flash/gallery/program/g_bg_image/$name.ktc" \
      --package "$picture"
  done
}
# The name plate's pictures of each language: names/chara_name_<L>.tsv drawn
# into one package a speaker, packed into flash/adv/ktcpack/chara_name_<L>.ktc.
name_pictures() {
  local list language archive pictures picture id
  for list in "$content"/names/chara_name_*.tsv; do
    language="$(basename "$list" .tsv)"
    language="${language#chara_name_}"
    archive="$(language_archive "$language")"
    pictures="$work/names_$language"
    mkdir -p "$pictures/packages" "$archive/flash/adv/ktcpack"
    "$make_name_pictures" "$font" "$list" "$pictures/drawn"
    for picture in "$pictures"/drawn/*/; do
      "$q7tool" ktc pack "$picture" "$pictures/packages/$(basename "$picture").ktc"
    done
    "$q7tool" ktc pack "$pictures/packages" "$archive/flash/adv/ktcpack/chara_name_$language.ktc"
    # The date mode's name plate has a set of its own: the same pictures.
    mkdir -p "$archive/flash/vodeza/ktcpack"
    cp "$archive/flash/adv/ktcpack/chara_name_$language.ktc" "$archive/flash/vodeza/ktcpack/chara_name_$language.ktc"
    # The trial conversation window's name plates (each name on its tab;
    # nobody has none), by the frame's row: t_kaiwa_chara_name_<id>.ktc (the
    # foot) and t_kaiwa_chara_name_u_<id>.ktc (the top), in
    # flash/trial/ktcpack/t_chara_name_<L>.ktc.
    mkdir -p "$pictures/trial_packages" "$archive/flash/trial/ktcpack"
    "$make_name_pictures" "$font" "$list" "$pictures/plates" plates
    for picture in "$pictures"/plates/chara_name_*/; do
      id="$(basename "$picture")"
      id="${id#chara_name_}"
      "$q7tool" ktc pack "$picture" "$pictures/trial_packages/t_kaiwa_chara_name_$id.ktc"
      cp "$pictures/trial_packages/t_kaiwa_chara_name_$id.ktc" "$pictures/trial_packages/t_kaiwa_chara_name_u_$id.ktc"
    done
    "$q7tool" ktc pack "$pictures/trial_packages" "$archive/flash/trial/ktcpack/t_chara_name_$language.ktc"
  done
  # The trial conversation window's face icons, one for every language
  # (flash/trial/ktcpack/t_chara_ico.ktc): t_kaiwa_chara_ico_<n>.ktc and
  # t_kaiwa_chara_ico_u_<n>.ktc by the icon number, which for the hero
  # (character 0) is 300.
  local icons="$work/trial_icons" number
  mkdir -p "$icons/packages" "$shared/flash/trial/ktcpack"
  "$make_name_pictures" "$font" "$content/names/chara_name_US.tsv" "$icons/drawn" icons
  for picture in "$icons"/drawn/chara_ico_*/; do
    id="$(basename "$picture")"
    id="${id#chara_ico_}"
    number="$id"
    [ "$id" = 000 ] && number=300
    "$q7tool" ktc pack "$picture" "$icons/packages/t_kaiwa_chara_ico_$number.ktc"
    cp "$icons/packages/t_kaiwa_chara_ico_$number.ktc" "$icons/packages/t_kaiwa_chara_ico_u_$number.ktc"
  done
  "$q7tool" ktc pack "$icons/packages" "$shared/flash/trial/ktcpack/t_chara_ico.ktc"
}
# Chapter 6's special menu: its fourteen packages (chapter6/adv_6_m_*.txt),
# each with the pictures MAKE_MENU6_PICTURES draws (adv_6_m.srd: the plates,
# the bar, the scroll bar and every caption, the title list's eight titles
# among them); the language's in its archive.
chapter6_menu() {
  local textures="$work/menu6" name archive
  mkdir -p "$textures"
  "$make_menu6_pictures" "$font" "$textures/adv_6_m.srd"
  for name in main_bg main_ef main_00_US main_01_US main_01_scroll main_02_US main_03_US main_04_US main_05_US \
    main_load_US sub_bg sub_ef sub_anime_US sub_load_US; do
    archive="$shared"
    case "$name" in *_US) archive="$(language_archive US)" ;; esac
    mkdir -p "$archive/flash/adv"
    "$q7tool" flash build "$content/chapter6/adv_6_m_$name.txt" "$archive/flash/adv/adv_6_m_$name.ktc" \
      --package "$textures/adv_6_m.srd"
  done
}
# The start-up package, after flash() has drawn the textures.
startup() {
  local language="US" dir="$work/startup_US" textures="$work/flash_textures" screen archive
  archive="$(language_archive "$language")"
  mkdir -p "$dir" "$archive/boot"
  for screen in caution_download caution_gro; do
    "$q7tool" flash build "$content/boot/$screen.txt" "$dir/$screen.sfl"
    cp "$textures/$screen.srd" "$dir/${screen}_$language.srd"
    cp "$textures/$screen.srdv" "$dir/${screen}_$language.srdv"
  done
  cp "$textures/studio_logo.srd" "$textures/studio_logo.srdv" "$dir/"
  "$q7tool" ktc pack "$dir" "$archive/boot/startup_$language.KTC"
}
# The developers' test packages: test/<folder>/*.tsv make test/<folder>/<folder>.KTC.
test_packages() {
  local dir folder tsv
  for dir in "$content"/test/*/; do
    folder="$(basename "$dir")"
    mkdir -p "$work/test/$folder" "$shared/test/$folder"
    for tsv in "$dir"*.tsv; do
      "$q7tool" dat build "$tsv" "$work/test/$folder/$(basename "$tsv" .tsv).dat"
    done
    "$q7tool" ktc pack "$work/test/$folder" "$shared/test/$folder/$folder.KTC"
  done
}
# The minigames' table packages: minigame/<folder>/<name>/*.tsv make minigame/<folder>/<name>.ktc.
minigame_packages() {
  local dir package tsv
  for dir in "$content"/minigame/*/*/; do
    [ -d "$dir" ] || continue
    package="${dir#"$content"/}"
    package="${package%/}"
    mkdir -p "$work/$package" "$shared/$(dirname "$package")"
    for tsv in "$dir"*.tsv; do
      "$q7tool" dat build "$tsv" "$work/$package/$(basename "$tsv" .tsv).dat"
    done
    "$q7tool" ktc pack "$work/$package" "$shared/$package.ktc"
  done
}
# The anagram's stage package minigame/anagram/anagram_US.KTC: the tables of
# minigame/anagram/*.tsv (the stage table anagram.dat, the answer files, spot.dat
# and the background key table bg_lamp.dat) with the pictures item.srd, wave.srd
# and spot.srd that MAKE_ANAGRAM_TEXTURES draws; and the background package
# minigame/anagram/bg_lamp.KTC with its pictures bg_lamp.srd.
# The anagram's screens, catch_screens/<name>.txt (flash build) into STAGE as
# <name>.sfl, each with the shared pictures catch_screen.srd as <name>.srd; the
# gauge screen makes the status base and the six voice and concentration gauges.
catch_screens() {
  local stage="$1" desc name
  for desc in "$content"/catch_screens/*.txt; do
    name="$(basename "$desc" .txt)"
    case "$name" in
      t_catch_gauge) set -- t_catch_status_base t_catch_ht_5 t_catch_ht_7 t_catch_ht_10 t_catch_sk_5 t_catch_sk_7 t_catch_sk_10 ;;
      *) set -- "$name" ;;
    esac
    for name in "$@"; do
      "$q7tool" flash build "$desc" "$stage/$name.sfl"
      cp "$stage/catch_screen.srd" "$stage/$name.srd"
      cp "$stage/catch_screen.srdv" "$stage/$name.srdv"
    done
  done
  rm "$stage/catch_screen.srd" "$stage/catch_screen.srdv"
}
anagram_package() {
  local stage="$work/anagram_US" bg="$work/anagram_bg_lamp" tsv
  mkdir -p "$stage" "$bg" "$english/minigame/anagram" "$shared/minigame/anagram"
  for tsv in "$content"/minigame/anagram/*.tsv; do
    "$q7tool" dat build "$tsv" "$stage/$(basename "$tsv" .tsv).dat"
  done
  "$make_anagram_textures" "$stage" "$bg"
  catch_screens "$stage"
  "$q7tool" ktc pack "$stage" "$english/minigame/anagram/anagram_US.KTC"
  "$q7tool" ktc pack "$bg" "$shared/minigame/anagram/bg_lamp.KTC"
}
texts() {
  for txt in "$content"/text/*.txt; do
    "$q7tool" stx build "$txt" "$language/$(basename "$txt" .txt).stx"
  done
  for png in "$content"/textures/*.png; do
    "$q7tool" srd texture "$png" "$common/$(basename "$png" .png).srd"
  done
  "$make_particle_texture" "$common"
  "$make_sea_texture" "$common"
}
# Lines of 32 texels (the game's character height), BC4 coverage. The story
# scenes' second font (number 17, loaded by the adventure scene from
# trial_font/game_font17_<L>.ktc) is drawn from the same characters.
fonts() {
  "$q7tool" font build "$font" "$language/q7_font00" --size 32 --format bc4 \
    --chars "$content/fonts/base_chars.txt" --chars "$content/fonts/debug_menu_chars.txt" --texts "$content"
  mkdir -p "$work/trial_font_US" "$english/trial_font"
  "$q7tool" font build "$font" "$work/trial_font_US/q7_font17" --size 32 --format bc4 \
    --chars "$content/fonts/base_chars.txt" --texts "$content" 2>/dev/null
  "$q7tool" ktc pack "$work/trial_font_US" "$english/trial_font/game_font17_US.ktc"
  # Chapter 1's own trial font (number 1), which the debates' statements are drawn with.
  mkdir -p "$work/trial_font_01_1_US"
  "$q7tool" font build "$font" "$work/trial_font_01_1_US/q7_font01_1" --size 32 --format bc4 \
    --chars "$content/fonts/base_chars.txt" --texts "$content" 2>/dev/null
  "$q7tool" ktc pack "$work/trial_font_01_1_US" "$english/trial_font/game_font01_1_US.ktc"
  "$make_pad_texture" "$font" "$common/pad_texture.srd"
  # The anagram's stage font (number 20): its letters and answer slots, installed in font slot 3.
  mkdir -p "$work/trial_font_20_US"
  "$q7tool" font build "$font" "$work/trial_font_20_US/q7_font20" --size 32 --format bc4 \
    --chars "$content/fonts/base_chars.txt" --texts "$content" 2>/dev/null
  "$q7tool" ktc pack "$work/trial_font_20_US" "$english/trial_font/game_font20_US.ktc"
  "$make_font_decorations" "$common"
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
movies() {
  mkdir -p "$data/boot" "$shared/movie" "$english/movie"
  "$make_movie" logo "$data/boot/movie_logo.mp4"
  "$make_movie" bars "$shared/movie/movie_90.mp4"
  "$make_movie" captioned "$english/movie/movie_03_US.mp4"
}
# The resident postprocess blocks (".ppp"), fixed records like the story's tables.
postprocess() {
  local ppp
  for ppp in "$content"/postprocess/*.txt; do
    "$content/make_records.sh" "$ppp" "$common/$(basename "$ppp" .txt).ppp"
  done
}
job tables tables
job texts texts
job fonts fonts
job scripts scripts story_data
job flash flash chapter6_menu startup name_pictures
job movies movies
job "test packages" test_packages minigame_packages
job anagram anagram_package
job postprocess postprocess
job sounds sounds
# The build waits while its jobs run (a signal from one that fails ends the wait).
for started in "${jobs_started[@]}"; do wait "$started"; done
jobs_started=()
# The dig kit's packages, from the pictures make_flash_textures drew into
# flash_textures/dig: the background minigame/imagination/bg_dig000.KTC
# (bg_dig000.srd) and the pieces in minigame/imagination/imagination_US.KTC
# (piece.srd and the colour table piece_colors.dat).
dig_packages() {
  local drawn="$work/flash_textures/dig" bg="$work/dig_bg_dig000" pieces="$work/dig_imagination_US"
  mkdir -p "$bg" "$pieces" "$shared/minigame/imagination" "$english/minigame/imagination"
  cp "$drawn/bg_dig000.srd" "$drawn/bg_dig000.srdv" "$bg/"
  cp "$drawn/piece.srd" "$drawn/piece.srdv" "$pieces/"
  "$q7tool" dat build "$drawn/piece_colors.tsv" "$pieces/piece_colors.dat"
  "$q7tool" ktc pack "$bg" "$shared/minigame/imagination/bg_dig000.KTC"
  "$q7tool" ktc pack "$pieces" "$english/minigame/imagination/imagination_US.KTC"
}
dig_packages
# The sample dig (chap1/trial_dig): imagination.dat and its picture list
# from content/minigame/imagination/*.tsv join the pieces in
# imagination_US.KTC; each picture make_flash_textures drew (the picture and
# its second image) gets its own package minigame/imagination/NAME.KTC.
dig_sample() {
  local drawn="$work/flash_textures/dig" pieces="$work/dig_imagination_US" tsv name
  for tsv in "$content"/minigame/imagination/*.tsv; do
    "$q7tool" dat build "$tsv" "$pieces/$(basename "$tsv" .tsv).dat"
  done
  for name in dig_lantern dig_teapot dig_anchor grimbaul_dig dig_tablet; do
    mkdir -p "$work/dig_picture_$name"
    cp "$drawn/$name.srd" "$drawn/$name.srdv" "$work/dig_picture_$name/"
    "$q7tool" ktc pack "$work/dig_picture_$name" "$shared/minigame/imagination/$name.KTC"
  done
  "$q7tool" ktc pack "$pieces" "$english/minigame/imagination/imagination_US.KTC"
}
dig_sample
# The dig's phase-start cut-in, dig_screens/t_phase_start_hkt.txt (flash build),
# joins imagination_US.KTC with the banner's pictures the anagram's screens drew.
dig_screens() {
  local pieces="$work/dig_imagination_US" desc name
  for desc in "$content"/dig_screens/*.txt; do
    name="$(basename "$desc" .txt)"
    "$q7tool" flash build "$desc" "$pieces/$name.sfl"
    cp "$work/anagram_US/t_phase_start_hirameki.srd" "$pieces/$name.srd"
    cp "$work/anagram_US/t_phase_start_hirameki.srdv" "$pieces/$name.srdv"
  done
  "$q7tool" ktc pack "$pieces" "$english/minigame/imagination/imagination_US.KTC"
}
dig_screens

# A stage's model file DIR/model.srd: the stage's descriptions (each a part of
# the stage: floor, walls, props) one after another as one description
# ($work/model_MAP.desc), built by "q7tool model build" and read back through
# the model set-up by "model dump" (a model that does not read back fails the
# build). Arguments: MAP DIR DESC...
stage_model_file() {
  local map="$1" dir="$2" desc
  shift 2
  : >"$work/model_$map.desc"
  for desc in "$@"; do
    cat "$desc" >>"$work/model_$map.desc"
    echo >>"$work/model_$map.desc"
  done
  "$q7tool" model build "$work/model_$map.desc" "$dir/model.srd"
  "$q7tool" model dump "$dir/model.srd" >"$work/model_$map.txt"
}

# The harbour's stage package model/bg/HARBOUR.KTC (the prologue's quay): its
# model.srd of every models/*.desc; the stage model's entry and loop
# animations anime_in.san and anime_loop.san (the lamp's sign swinging) from
# models/harbour_anime/*.txt by "q7tool san build", each read back as the
# game reads it by "san dump".
stage_models() {
  local dir="$work/stage_HARBOUR" desc name
  mkdir -p "$dir" "$shared/model/bg"
  stage_model_file HARBOUR "$dir" "$content"/models/*.desc
  for desc in "$content"/models/harbour_anime/*.txt; do
    name="$(basename "$desc" .txt)"
    "$q7tool" san build "$desc" "$dir/$name.san"
    "$q7tool" san dump "$dir/$name.san" >"$work/san_$name.txt"
  done
  "$q7tool" ktc pack "$dir" "$shared/model/bg/HARBOUR.KTC"
}
stage_models

# The harbour stage's setting table place.dat (its start and look-at points,
# models/place/HARBOUR.tsv), packed into the stage package beside its models.
stage_places() {
  local dir="$work/stage_HARBOUR"
  "$q7tool" dat build "$content/models/place/HARBOUR.tsv" "$dir/place.dat"
  "$q7tool" ktc pack "$dir" "$shared/model/bg/HARBOUR.KTC"
}
stage_places

# The characters who stand on the quay: model/chara/stand_NNN_000.KTC (model.srd)
# from models/chara/*.desc, Veska (character 15) and Talvi (character 0).
chara_models() {
  local name number dir
  mkdir -p "$shared/model/chara"
  for pair in veska:015 talvi:000; do
    name="${pair%%:*}"
    number="${pair##*:}"
    dir="$work/chara_stand_$number"
    mkdir -p "$dir"
    "$q7tool" model build "$content/models/chara/$name.desc" "$dir/model.srd"
    "$q7tool" model dump "$dir/model.srd" --skeleton >"$work/chara_$name.txt"
    "$q7tool" ktc pack "$dir" "$shared/model/chara/stand_${number}_000.KTC"
  done
}
chara_models
# The harbour's lights and light probes go into its stage package beside the
# models: model/bg/HARBOUR.KTC is packed again with HARBOUR.lar (the quay's
# ambient, sun and lamp) and HARBOUR.lps (the probe set; the crates' end of
# the quay lies in shade, so characters standing there darken).
stage_lights() {
  local dir="$work/stage_HARBOUR"
  "$q7tool" lights build "$content/models/harbour.lights" "$dir/HARBOUR.lar"
  "$q7tool" lightprobe build "$content/models/harbour_probes.json" "$dir/HARBOUR.lps"
  "$q7tool" ktc pack "$dir" "$shared/model/bg/HARBOUR.KTC"
}
stage_lights
# The pier's stage package model/bg/PIER.KTC (map 2, chap1/touch_pier): the
# quay's models with a setting table of its own (models/place/PIER.tsv),
# which carries the touch filter.
stage_pier() {
  local dir="$work/stage_PIER"
  mkdir -p "$dir"
  cp "$work/stage_HARBOUR/"*.srd* "$dir/"
  "$q7tool" dat build "$content/models/place/PIER.tsv" "$dir/place.dat"
  "$q7tool" ktc pack "$dir" "$shared/model/bg/PIER.KTC"
}
stage_pier
# The harbour lamp's lens flare, screen_effect/lensflare00.ktc (the flare
# number of its "レンズフレア" row): the sprites' picture lensflare.srd and
# the sun's sun.srd from screen_effect/lensflare00/*.png, and the tables
# parts.dat and texture.dat from its .tsv files, read back by lensflare dump.
lens_flares() {
  local src="$content/screen_effect/lensflare00" dir="$work/lensflare00"
  mkdir -p "$dir" "$shared/screen_effect"
  "$q7tool" srd texture "$src/lensflare.png" "$dir/lensflare.srd"
  "$q7tool" srd texture "$src/sun.png" "$dir/sun.srd"
  "$q7tool" dat build "$src/parts.tsv" "$dir/parts.dat"
  "$q7tool" dat build "$src/texture.tsv" "$dir/texture.dat"
  "$q7tool" lensflare dump "$dir/parts.dat" "$dir/texture.dat" >"$work/lensflare00.txt"
  "$q7tool" ktc pack "$dir" "$shared/screen_effect/lensflare00.ktc"
}
lens_flares

# A stage package model/bg/MAP.KTC from the folder models/FOLDER: its
# model.srd of the FOLDER/*.desc (and the further .desc files given after the
# folder) but the stage objects' FOLDER/objNNN_model.desc, each built and read
# back as a model file of its own, the setting table models/place/MAP.tsv,
# the lights FOLDER/FOLDER.lights and the probes FOLDER/FOLDER_probes.json.
# Arguments: MAP FOLDER [DESC...].
stage_package() {
  local map="$1" folder="$2" dir="$work/stage_$1" desc name
  local -a parts=()
  shift 2
  mkdir -p "$dir" "$shared/model/bg"
  for desc in "$content/models/$folder"/*.desc "$@"; do
    name="$(basename "$desc" .desc)"
    case "$name" in
      obj[0-9][0-9][0-9]_*)
        "$q7tool" model build "$desc" "$dir/$name.srd"
        "$q7tool" model dump "$dir/$name.srd" >"$work/model_${map}_$name.txt"
        ;;
      *) parts+=("$desc") ;;
    esac
  done
  stage_model_file "$map" "$dir" "${parts[@]}"
  "$q7tool" dat build "$content/models/place/$map.tsv" "$dir/place.dat"
  "$q7tool" lights build "$content/models/$folder/$folder.lights" "$dir/$map.lar"
  "$q7tool" lightprobe build "$content/models/$folder/${folder}_probes.json" "$dir/$map.lps"
  "$q7tool" ktc pack "$dir" "$shared/model/bg/$map.KTC"
}
# The courtroom of chapter 6's argument battle, model/bg/COURT_FINAL.KTC (map
# COURT_FINAL): models/court/*.desc built and read back as the harbour's are
# (obj018/020/022_model.desc are the stage objects the battle shows a section
# at a time, placed by the table's background-object rows), its setting table
# models/place/COURT_FINAL.tsv (the opponent, character 7, on the rug in the
# middle), its lights models/court/court.lights and light probes
# models/court/court_probes.json (the opponent is lit by them); the opponent
# Ordell's package model/chara/stand_007_000.KTC from models/chara/ordell.desc
# (a few joints and an idle loop).
# The class trial's courtroom, model/bg/COURT.KTC (map COURT): the same floor
# (models/court/court_floor.desc) with the round wall, the judge's bench and
# the ring of sixteen stands of models/court_trial, its setting table
# models/place/COURT.tsv (the class at their stands, the judge at his bench)
# and the lights and probes of models/court_trial. The class's packages
# model/chara/stand_NNN_000.KTC that no other character's build writes come
# from models/chara/classmates.tsv: ordell.desc in each one's colours, lit by
# the stage's lights alone (the stage's probe set has eight instances, which
# the probe-lit Talvi, Veska and Ordell take) and standing still (without his
# idle loop: a picture of the courtroom does not hang on when each of sixteen
# packages came in).
stage_court() {
  local chara="$work/chara_stand_007" id robe collar hair skin number
  mkdir -p "$chara" "$shared/model/chara"
  stage_package COURT_FINAL court
  stage_package COURT court_trial "$content/models/court/court_floor.desc"
  "$q7tool" model build "$content/models/chara/ordell.desc" "$chara/model.srd"
  "$q7tool" model dump "$chara/model.srd" --skeleton >"$work/chara_ordell.txt"
  "$q7tool" ktc pack "$chara" "$shared/model/chara/stand_007_000.KTC"
  while IFS=$'\t' read -r id robe collar hair skin; do
    case "$id" in '#'* | '') continue ;; esac
    number="$(printf %03d "$id")"
    mkdir -p "$work/chara_stand_$number"
    sed -e "s/^material ordell_robe color .*/material ordell_robe color $robe/" \
      -e "s/^material ordell_collar color .*/material ordell_collar color $collar/" \
      -e "s/^material ordell_hair color .*/material ordell_hair color $hair/" \
      -e "s/^material ordell_skin color .*/material ordell_skin color $skin/" \
      -e "/^attribute ordell_.* OpEnableFlag /d" -e "/^animation /,\$d" \
      "$content/models/chara/ordell.desc" >"$work/classmate_$number.desc"
    "$q7tool" model build "$work/classmate_$number.desc" "$work/chara_stand_$number/model.srd"
    "$q7tool" model dump "$work/chara_stand_$number/model.srd" --skeleton >"$work/chara_$number.txt"
    "$q7tool" ktc pack "$work/chara_stand_$number" "$shared/model/chara/stand_${number}_000.KTC"
  done <"$content/models/chara/classmates.tsv"
}
stage_court
# The courtroom ring's package of the English text language,
# model/trial/model_trial_US.ktc in the English archive: classTrial_ring.srd
# from models/ring/classTrial_ring.desc (built and read back as the stages'
# models are; no shader file, so the ring draws with the model's own).
ring_package() {
  local dir="$work/ring_US"
  mkdir -p "$dir" "$english/model/trial"
  "$q7tool" model build "$content/models/ring/classTrial_ring.desc" "$dir/classTrial_ring.srd"
  "$q7tool" model dump "$dir/classTrial_ring.srd" >"$work/model_classTrial_ring.txt"
  "$q7tool" ktc pack "$dir" "$english/model/trial/model_trial_US.ktc"
}
ring_package
# The dormitory's stage package model/bg/DORM.KTC (map 1, DORM, explored in
# chap0/c00_000_001): models/dorm/*.desc (the room, the beds and table, the
# two bedside lamps) built and read back as the harbour's are, its setting
# table models/place/DORM.tsv (the start by the door end, Veska by the
# window), its lights models/dorm/dorm.lights (a dim fill and the two lamps'
# point lights) and light probes models/dorm/dorm_probes.json.
stage_package DORM dorm
# Chapter 6's archive hall model/bg/VAULT.KTC (map 3, VAULT, chap6/menu_00):
# models/vault/vault_hall.desc (a long dark hall, its far arch lit), the
# setting table models/place/VAULT.tsv (the camera at the near end, looking
# down the hall at the special menu's panels), its lights and light probes.
stage_package VAULT vault

# The argument battle's packages, from the pictures make_flash_textures drew
# into flash_textures/theory_arming: stage 1's corridor
# flash/trial/program/riron_stage1/riron_stage1.ktc (texture.srd),
# chapter 6's chains minigame/theory_arming/theory_arming_chain.ktc
# (t_riron_zel-kchain_000.srd), and the battle's fonts 18, 19 and 29
# (trial_font/game_font<N>_US.ktc, pairs q7_font<N>).
theory_arming_packages() {
  local drawn="$work/flash_textures/theory_arming" stage="$work/theory_riron_stage1"
  local chain="$work/theory_arming_chain" number dir
  mkdir -p "$stage" "$chain" "$shared/flash/trial/program/riron_stage1" "$shared/minigame/theory_arming" \
    "$english/trial_font"
  cp "$drawn/texture.srd" "$drawn/texture.srdv" "$stage/"
  cp "$drawn/t_riron_zel-kchain_000.srd" "$drawn/t_riron_zel-kchain_000.srdv" "$chain/"
  "$q7tool" ktc pack "$stage" "$shared/flash/trial/program/riron_stage1/riron_stage1.ktc"
  "$q7tool" ktc pack "$chain" "$shared/minigame/theory_arming/theory_arming_chain.ktc"
  for number in 18 19 29; do
    dir="$work/trial_font_${number}_US"
    mkdir -p "$dir"
    "$q7tool" font build "$font" "$dir/q7_font$number" --size 32 --format bc4 \
      --chars "$content/fonts/base_chars.txt" --texts "$content" 2>/dev/null
    "$q7tool" ktc pack "$dir" "$english/trial_font/game_font${number}_US.ktc"
  done
}
theory_arming_packages

# Chapter 6's battle (theory_stage6, stage index 5) loads the stage package of
# its own number, flash/trial/program/riron_stage6/riron_stage6.ktc: the
# corridor's pictures again (the courtroom battle draws no corridor).
chain_battle_packages() {
  mkdir -p "$shared/flash/trial/program/riron_stage6"
  "$q7tool" ktc pack "$work/theory_riron_stage1" "$shared/flash/trial/program/riron_stage6/riron_stage6.ktc"
}
chain_battle_packages

# Spot selection's set 1, from the pictures make_flash_textures drew into
# flash_textures/court: the study minigame/spot_select/bgd_001.KTC
# (bgd_001.srd) and its mask minigame/spot_select/spot_001_sel.KTC.
spot_select_packages() {
  local drawn="$work/flash_textures/court" name
  mkdir -p "$shared/minigame/spot_select"
  for name in bgd_001 spot_001_sel; do
    picture_package "$drawn/$name.srd" "$work/spot_$name" "$shared/minigame/spot_select/$name.KTC"
  done
  # The vote's portraits, one package each: flash/trial/program/chara_img/t_tohyo_chara_img_NNN.ktc.
  mkdir -p "$shared/flash/trial/program/chara_img"
  for name in "$drawn"/chara_img_*.srd; do
    name="$(basename "$name" .srd)"
    picture_package "$drawn/$name.srd" "$work/vote_$name" "$shared/flash/trial/program/chara_img/t_tohyo_$name.ktc"
  done
}
spot_select_packages

# The program world's name pack (flash/p_world/ktcpack/chara_name_<L>.ktc): the
# adventure's name pictures of the language, under the program world's name.
pworld_names() {
  local pack language
  for pack in "$english"/flash/adv/ktcpack/chara_name_*.ktc; do
    language="$(basename "$pack" .ktc)"
    language="${language#chara_name_}"
    mkdir -p "$(language_archive "$language")/flash/p_world/ktcpack"
    cp "$pack" "$(language_archive "$language")/flash/p_world/ktcpack/chara_name_$language.ktc"
  done
}
pworld_names
# The program world's speaker faces, one package a character and variant
# (flash/p_world/program/chara_icon/chara_<id>_<variant>.ktc, "texture.srd"):
# the pictures MAKE_FLASH_TEXTURES drew into flash_textures/p_world_icon.
pworld_icons() {
  local picture name
  mkdir -p "$shared/flash/p_world/program/chara_icon"
  for picture in "$work"/flash_textures/p_world_icon/chara_*.srd; do
    name="$(basename "$picture" .srd)"
    picture_package "$picture" "$work/pworld_icon_$name" "$shared/flash/p_world/program/chara_icon/$name.ktc"
  done
}
pworld_icons
# The rebuttal's swords: the eighteen pieces of a sword (t_kotonoha/*.srd, one
# picture a file, drawn by MAKE_FLASH_TEXTURES) packed as flash/trial/ktcpack/t_kotonoha.ktc.
sword_packages() {
  mkdir -p "$shared/flash/trial/ktcpack"
  "$q7tool" ktc pack "$work/flash_textures/t_kotonoha" "$shared/flash/trial/ktcpack/t_kotonoha.ktc"
  # The truth-bullet plates' nine pieces (trial_bullet/*.srd) as flash/trial/ktcpack/trial_bullet.ktc.
  "$q7tool" ktc pack "$work/flash_textures/trial_bullet" "$shared/flash/trial/ktcpack/trial_bullet.ktc"
}
sword_packages
# The scrum debate's picture packages (scm_program/<folder>/<name>/texture.srd,
# drawn by MAKE_FLASH_TEXTURES), each packed as flash/trial/program/<folder>/<name>.ktc:
# chapter 1's topic pictures (a name ending in _<L> or _<L>_DXT1 goes to that
# language's archive) and the speakers' portraits.
scrum_packages() {
  local dir folder name language archive
  for dir in "$work"/flash_textures/scm_program/*/*/; do
    folder="$(basename "$(dirname "$dir")")"
    name="$(basename "$dir")"
    archive="$shared"
    case "$name" in
      *_US_DXT1) language="${name%_DXT1}"; language="${language##*_}"; archive="$(language_archive "$language")" ;;
      *_US) language="${name##*_}"; archive="$(language_archive "$language")" ;;
    esac
    mkdir -p "$archive/flash/trial/program/$folder"
    "$q7tool" ktc pack "$dir" "$archive/flash/trial/program/$folder/$name.ktc"
  done
  # The scrum's timer (the status HUD's, flash/trial/t_scrum_time.ktc) is the debates' timer screen.
  "$q7tool" flash build "$content/flash/trial/t_time.txt" "$shared/flash/trial/t_scrum_time.ktc" \
    --package "$work/flash_textures/t_time.srd"
}
scrum_packages

# The cue sheets: their descriptions name the HCA files beside them.
"$q7tool" acf build "$content/sound/BriselQ7.acf.txt" "$common/BriselQ7.acf"
for desc in "$content"/sound/*.acb.txt; do
  name="$(basename "$desc" .acb.txt)"
  cp "$desc" "$sound/$name.txt"
  "$q7tool" acb build "$sound/$name.txt" "$sound/$name.acb"
done
cp "$sound/BGM.acb" "$sound/JINGLE.acb" "$sound/MOVIE.acb" "$sound/SE0_0.acb" "$common/"
cp "$sound/SE_ADV.acb" "$adv/"
# The date mode plays the adventure's effects from its own package.
cp "$sound/SE_ADV.acb" "$vodeza/"
cp "$sound/SE_TRIAL.acb" "$trial/"
cp "$sound/SE_PROLOGUE.acb" "$prologue/"
# The voice language is the save's choice, apart from the text language: both
# voice packages are resident. The Japanese voices stream from the common
# archive; the English ones from the language archive, which every language
# but Japanese would carry.
cp "$sound/VOICE.acb" "$voice/"
cp "$sound/VOICE_ENG.acb" "$voice_eng/"
cp "$sound/BGM.awb" "$sound/JINGLE.awb" "$sound/MOVIE.awb" "$sound/VOICE.awb" "$shared/sound/"
cp "$sound/VOICE_ENG.awb" "$english/sound/"
# Music visualisers: every cue of the music sheet gets sound/<cue>.vis, measured
# from its wave and looping whole as the music does; the title's is packed.
awk '$1 == "wave" { file[$2] = $3 }
     $1 == "cue" { cue = $3 }
     $1 == "track" && cue != "" { split($2, option, "="); name = file[option[2]]; sub(/\.hca$/, "", name)
                                  print cue "\t" name; cue = "" }' "$content/sound/BGM.acb.txt" |
  while IFS=$'\t' read -r cue wave; do
    packed=()
    [ "$cue" != Q7_BGM_001 ] || packed=(--packed)
    "$q7tool" vis make "$sound/$wave.wav" "$shared/sound/$cue.vis" "${packed[@]}" \
      --loop 0 "$(( ($(stat -c %s "$sound/$wave.wav") - 44) / 4 ))"
  done

"$q7tool" ktc pack "$common" "$resident/game_resident/game_resident.ktc" --lz
"$q7tool" ktc pack "$language" "$resident/game_resident/game_resident_US.ktc" --lz
"$q7tool" ktc pack "$adv" "$resident/game_resident/adv_resident.KTC"
"$q7tool" ktc pack "$vodeza" "$resident/game_resident/vodeza_resident.KTC"
"$q7tool" ktc pack "$trial" "$resident/game_resident/trial_resident.KTC"
"$q7tool" ktc pack "$prologue" "$resident/game_resident/prologue_resident.KTC"
"$q7tool" ktc pack "$voice" "$resident/game_resident/voice_resident.KTC"
"$q7tool" ktc pack "$voice_eng" "$resident/game_resident/voice_resident_ENG.KTC"
# The minigame resident package, one by voice language (the game names the
# English one when the voices are English); both hold the minigames' bank.
minigame="$work/minigame"
mkdir -p "$minigame"
cp "$sound/SE_MINIGAME.acb" "$minigame/"
"$q7tool" ktc pack "$minigame" "$resident/game_resident/minigame_resident.KTC"
"$q7tool" ktc pack "$minigame" "$resident/game_resident/minigame_resident_ENG.KTC"

"$q7tool" cpk pack "$resident" "$data/partition_resident_win.cpk" --compress
"$q7tool" cpk pack "$shared" "$data/partition_data_win.cpk"
"$q7tool" cpk pack "$english" "$data/partition_data_win_us.cpk"
"$q7tool" cpk table "$data"

# The data must read as the game reads it: a fault found here fails the build
# (the check's report names each file) rather than a later run of the game.
if ! "$q7tool" check "$data" >"$work/check.txt" 2>&1; then
  cat "$work/check.txt" >&2
  exit 1
fi

# Two renames: a reader sees the whole old set or the whole new one (files it
# holds open stay readable after the old directory is removed).
rm -rf "$finished.old"
if [ -e "$finished" ]; then mv "$finished" "$finished.old"; fi
mv "$data" "$finished"
rm -rf "$finished.old"
