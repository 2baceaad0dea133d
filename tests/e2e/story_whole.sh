#!/usr/bin/env bash
# The whole story as a player plays it, on the sample game's data: the logo
# (its boot movie played to the end), the title's New game, the prologue from
# its first line to its end with every button wait and both choices answered
# by scripted input (story_whole_input.txt, keyed on the story's own commands
# and the screens' reports, so the run never depends on how long a load
# takes), the backlog opened on BACK and a voice played again from it, the
# movie, back to the title and End game. No auto mode: without the presses
# the story would stand still at its first line.
# The sound is written with --audio-out and must hold the music and the
# voices of the lines passed, and the replayed voice's end, which only its
# whole replay holds (a line passed early cuts its voice short).
# "--trace-script" must print exactly the kept trace (expected/
# story_whole_trace.txt; Q7_UPDATE_TRACES=1 writes it anew, to be looked at
# before it is committed).
# Headless, then the same with the keyboard's keys instead of the pad's
# buttons (the same trace). With "window" as the fifth argument, the run is
# made once in a window under a virtual X server, presenting through Vulkan
# with the stages unlit (skipped, 77, where Xvfb is not installed).
q7="$1"
data_dir="$2"
wav_find="$3"
q7tool="$4"
where="${5:-headless}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
if [ "$where" = window ] && { ! command -v xvfb-run >/dev/null || ! command -v Xvfb >/dev/null; }; then
  echo "SKIP: Xvfb is not installed (apt install xvfb xauth); the windowed run of the story was not tested"
  exit 77
fi
[ -x "$wav_find" ] || fail "no wav_find at $wav_find"
[ -x "$q7tool" ] || fail "no q7tool at $q7tool"
use_sample_game

input="$here/story_whole_input.txt"
kept="$here/expected/story_whole_trace.txt"

# The sounds to look for, rendered alone from the sample's own banks: the
# English voices (a new game speaks the region's language) and the quay's music.
"$q7tool" cpk unpack "$data_dir/partition_resident_win.cpk" "$work/resident" >/dev/null &&
  "$q7tool" ktc unpack "$work/resident/game_resident/voice_resident_ENG.KTC" "$work/voice" >/dev/null &&
  "$q7tool" ktc unpack "$work/resident/game_resident/game_resident.ktc" "$work/banks" >/dev/null &&
  "$q7tool" cpk unpack "$data_dir/partition_data_win_us.cpk" "$work/us" >/dev/null &&
  "$q7tool" cpk unpack "$data_dir/partition_data_win.cpk" "$work/data" >/dev/null ||
  fail "cannot take the sound banks out of the sample data"
for cue in V_VESKA_000 V_TALVI_000 V_VESKA_001; do
  "$q7tool" acb render "$work/voice/VOICE_ENG.acb" "$cue" "$work/$cue.wav" --awb "$work/us/sound/VOICE_ENG.awb" \
    >/dev/null 2>"$work/render_err" || fail "cannot render $cue: $(cat "$work/render_err")"
done
"$q7tool" acb render "$work/banks/BGM.acb" Q7_BGM_002 "$work/music.wav" --awb "$work/data/sound/BGM.awb" --seconds 3 \
  >/dev/null 2>"$work/render_err" || fail "cannot render the music: $(cat "$work/render_err")"

# What one run must show, whatever drives it. Arguments: what out err mix.
check_run() {
  local what="$1" out="$2" err="$3" mix="$4"
  grep -o "info: mode [-0-9]* ([a-z ]*) -> [-0-9]* ([a-z ]*)" "$err" >"$work/modes"
  printf '%s\n' "info: mode 0 (logo) -> 1 (title)" "info: mode 1 (title) -> -1 (story)" \
    "info: mode -1 (story) -> 1 (title)" >"$work/expected"
  diff -u "$work/expected" "$work/modes" >"$work/diff" || fail "$what: mode changes: $(cat "$work/diff") $(cat "$err")"
  # The boot movie in the logo mode, untouched by the input, and again as the prologue's movie.
  [ "$(grep -c "info: movie boot/movie_logo.mp4: ended after 60 frames" "$err")" -eq 2 ] ||
    fail "$what: the boot movie was not played whole twice: $(grep -i movie "$err")"
  grep -qF 'info: story: run of "chap0/prologue_top" ended' "$err" || fail "$what: the prologue did not end: $(cat "$err")"
  grep -qF "info: title: end game" "$err" || fail "$what: the run did not end at the title's End game: $(cat "$err")"
  grep -q "error: story" "$err" && fail "$what: the story reported an error: $(cat "$err")"
  grep -o "info: backlog: .*" "$err" >"$work/backlog"
  printf '%s\n' "info: backlog: open on line 3 of 4" "info: backlog: cursor on line 2 of 4" \
    "info: backlog: voice V_VESKA_000 replayed" "info: backlog: closed" >"$work/expected"
  diff -u "$work/expected" "$work/backlog" >"$work/diff" || fail "$what: the backlog: $(cat "$work/diff")"
  diff -u "$kept" "$out" >"$work/diff" || fail "$what: the trace differs from the kept one: $(cat "$work/diff")"
  [ -n "$mix" ] || return 0
  "$wav_find" "$mix" "$work/music.wav" 0.8 2 >"$work/found" 2>&1 || fail "$what: no music in the sound: $(cat "$work/found")"
  echo "$what: $(cat "$work/found")"
  local cue
  for cue in V_VESKA_000 V_TALVI_000 V_VESKA_001; do
    "$wav_find" "$mix" "$work/$cue.wav" 0.7 0.4 >"$work/found" 2>&1 || fail "$what: $cue is not in the sound: $(cat "$work/found")"
  done
  # Veska's first voice (3.2 s) from 1.5 s to 2.9 s: the line itself is passed
  # before then (0.2 where it is not replayed), the replay plays it whole.
  "$wav_find" "$mix" "$work/V_VESKA_000.wav" 0.7 1.4 1.5 >"$work/found" 2>&1 ||
    fail "$what: the replayed voice's end is not in the sound: $(cat "$work/found")"
  echo "$what: replayed $(cat "$work/found")"
}

if [ "$where" = window ]; then
  # A window presents at the display's pace: on a busy machine the run took
  # over 500 s while still going on, so its limit is CTest's less a margin.
  # Its checks are the story's, the sound's and the window's, none of the
  # picture's: the stages are drawn unlit (the lit stages have tests of their
  # own), or the software GPU would spend about a core for the minute the
  # prologue plays on its lights and shadows.
  timeout "$(e2e_seconds 800)" xvfb-run -a -s "-screen 0 1920x1200x24" "$q7" --verbose --language english -dir "$work/good" \
    --frames 6000 --input "$input" --trace-script --audio-out "$work/mix.wav" --no-light-pass >"$work/out" 2>"$work/err" ||
    fail "window: exit $?: $(cat "$work/err")"
  grep -q 'info: window "Briselvekto Q7: Quorava" [0-9]*x[0-9]*, presenting through a Vulkan swap chain' "$work/err" ||
    fail "no window presenting: $(cat "$work/err")"
  check_run window "$work/out" "$work/err" "$work/mix.wav"
  echo "whole story in a window under Xvfb: ok"
  exit 0
fi

run_sample_game 500 --gpu null --frames 6000 --input "$input" --trace-script --audio-out "$work/mix.wav" \
  >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
if [ "${Q7_UPDATE_TRACES:-0}" != "0" ]; then
  cp "$work/out" "$kept" || fail "cannot write $kept"
fi
check_run headless "$work/out" "$work/err" "$work/mix.wav"
echo "whole story by scripted input: ok"

# Again with the keyboard: the same presses as the keys config.txt binds by
# default (Z decides, X cancels, F2 is the touch pad's backlog, the arrows
# move), reaching the game at their logic frames as the buttons do, however
# slowly a loaded machine draws; the story runs the same commands.
sed -e 's/decide:/key_z:/g; s/cancel:/key_x:/g; s/back:/f2:/g; s/down:/down_arrow:/g; s/up:/up_arrow:/g' \
  "$input" >"$work/keys_input.txt"
rm -f config.txt
run_sample_game 500 --gpu null --frames 6000 \
  --input "$work/keys_input.txt" --trace-script >"$work/out_keys" 2>"$work/err_keys" || fail "keys: exit $?: $(cat "$work/err_keys")"
check_run keys "$work/out_keys" "$work/err_keys" ""
echo "whole story by scripted keys: ok"
