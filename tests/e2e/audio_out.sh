#!/usr/bin/env bash
# "--audio-out PATH" on the sample game's data: the whole prologue played by
# scripted input (story_whole_input.txt) writes its mix as WAV; the voices of
# the lines the player passed are in it, each found by the first 0.4 s of the
# cue rendered alone from the game's own voice sheet (a line passed early
# cuts its voice short), and a voice no line played is not. A path that
# cannot be written is reported and the game still runs.
q7="$1"
data_dir="$2"
wav_check="$3"
wav_find="$4"
q7tool="$5"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 500 --gpu null --frames 6000 --input "$here/story_whole_input.txt" \
  --audio-out "$work/mix.wav" >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
grep -qF "info: title: end game" "$work/err" || fail "the run did not end at the title's End game: $(cat "$work/err")"
"$wav_check" "$work/mix.wav" 2 0.01 >"$work/check" 2>&1 || fail "$(cat "$work/check")"
echo "audio out: ok ($(cat "$work/check"))"

# The English voices (a new game speaks the region's language): the
# sheet from its resident package, the waves from the English archive.
"$q7tool" cpk unpack "$data_dir/partition_resident_win.cpk" "$work/resident" >/dev/null &&
  "$q7tool" ktc unpack "$work/resident/game_resident/voice_resident_ENG.KTC" "$work/voice" >/dev/null &&
  "$q7tool" cpk unpack "$data_dir/partition_data_win_us.cpk" "$work/us" >/dev/null ||
  fail "cannot take the voice sheet out of the sample data"
voice() {  # cue: rendered alone as $work/CUE.wav
  "$q7tool" acb render "$work/voice/VOICE_ENG.acb" "$1" "$work/$1.wav" --awb "$work/us/sound/VOICE_ENG.awb" \
    >/dev/null 2>"$work/render_err" || fail "cannot render $1: $(cat "$work/render_err")"
}
for cue in V_VESKA_000 V_TALVI_000 V_VESKA_001; do
  voice "$cue"
  "$wav_find" "$work/mix.wav" "$work/$cue.wav" 0.7 0.4 >"$work/found" 2>&1 || fail "$cue is not in the mix: $(cat "$work/found")"
  echo "$(cat "$work/found")"
done
voice V_UNIFORM_VOLUME
"$wav_find" "$work/mix.wav" "$work/V_UNIFORM_VOLUME.wav" 0.5 0.4 >"$work/found" 2>&1 &&
  fail "a voice no line played is found in the mix: $(cat "$work/found")"
echo "voices of the lines passed: ok"

run_sample_game 300 --gpu null --frames 30 --audio-out "$work/no_such_folder/mix.wav" \
  >"$work/out" 2>"$work/err" || fail "exit $? with an unwritable path: $(cat "$work/err")"
grep -qF "the sound is not written to $work/no_such_folder/mix.wav" "$work/err" ||
  fail "no word on the unwritable path: $(cat "$work/err")"
echo "unwritable path: ok"
