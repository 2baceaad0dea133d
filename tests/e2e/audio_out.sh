#!/usr/bin/env bash
# "--audio-out PATH" on the sample game's data: the prologue's music (and
# whatever else sounds) reaches the WAV file as the headless output plays it;
# a path that cannot be written is reported and the game still runs.
q7="$1"
data_dir="$2"
wav_check="$3"
. "$(dirname "$0")/script_common.sh"
use_sample_game

run_sample_game 300 --gpu null --frames 600 --script chap0/prologue_top \
  --audio-out "$work/mix.wav" >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
"$wav_check" "$work/mix.wav" 2 0.01 >"$work/check" 2>&1 || fail "$(cat "$work/check")"
echo "audio out: ok ($(cat "$work/check"))"

run_sample_game 300 --gpu null --frames 30 --audio-out "$work/no_such_folder/mix.wav" \
  >"$work/out" 2>"$work/err" || fail "exit $? with an unwritable path: $(cat "$work/err")"
grep -qF "the sound is not written to $work/no_such_folder/mix.wav" "$work/err" ||
  fail "no word on the unwritable path: $(cat "$work/err")"
echo "unwritable path: ok"
