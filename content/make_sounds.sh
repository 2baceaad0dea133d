#!/usr/bin/env bash
# Makes the sample game's sounds as WAV files in OUT_DIR: music and effects
# synthesised by sox, voices spoken by espeak-ng (the lines of sound/voices.txt).
# Usage: make_sounds.sh CONTENT_DIR OUT_DIR
set -euo pipefail
content="$1"
out="$2"
mkdir -p "$out"

# sox NAME RATE CHANNELS EFFECTS...: a synthesised sound.
synth() {
  local name="$1" rate="$2" channels="$3"
  shift 3
  sox -q -n -r "$rate" -c "$channels" -b 16 "$out/$name.wav" "$@"
}

# Music: a slow chord over a low drone, and a brighter arpeggio; four seconds each.
synth bgm_quay 24000 2 synth 4 sine 220 sine 277 sine 330 sine 110 tremolo 0.5 40 fade 0.05 4 0.05 gain -12
synth bgm_orchard 24000 2 synth 0.5 pluck 392 : synth 0.5 pluck 494 : synth 0.5 pluck 587 : \
  synth 0.5 pluck 494 : synth 2 pluck 392 reverb 40 gain -8
# Jingles and a movie soundtrack.
synth jingle_clear 24000 2 synth 0.25 square 523 : synth 0.25 square 659 : synth 0.6 square 784 fade 0 0.6 0.3 gain -16
synth jingle_fail 24000 2 synth 0.3 sawtooth 330 : synth 0.6 sawtooth 247 fade 0 0.6 0.4 gain -18
synth movie_opening 24000 2 synth 3 pinknoise lowpass 600 fade 1 3 1 gain -10
# Effects: clicks, chimes, a door and footsteps.
synth se_click 24000 1 synth 0.05 square 1800 fade 0 0.05 0.04 gain -10
synth se_cancel 24000 1 synth 0.15 sine 600-300 fade 0 0.15 0.1 gain -8
synth se_chime 24000 1 synth 0.8 pluck 1046 gain -6
synth se_door 24000 1 synth 0.6 brownnoise lowpass 400 fade 0.01 0.6 0.4 gain -4
synth se_steps 24000 1 synth 0.08 whitenoise lowpass 900 fade 0 0.08 0.07 pad 0 0.2 repeat 2 gain -6

# Voices.
grep -v '^#' "$content/sound/voices.txt" | while IFS=$'\t' read -r name voice text; do
  [ -n "$name" ] || continue
  espeak-ng -v "$voice" -s 150 -w "$out/$name.raw.wav" "$text"
  sox -q "$out/$name.raw.wav" -r 22050 -b 16 "$out/$name.wav"
  rm -f "$out/$name.raw.wav"
done
