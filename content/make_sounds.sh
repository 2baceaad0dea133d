#!/usr/bin/env bash
# Makes the sample game's sounds as WAV files in OUT_DIR: music and effects
# synthesised by sox, voices spoken by espeak-ng (the lines of sound/voices.txt).
# Usage: make_sounds.sh CONTENT_DIR OUT_DIR
set -euo pipefail
content="$1"
out="$2"
mkdir -p "$out"

# sox NAME RATE CHANNELS EFFECTS...: a synthesised sound. -R seeds the noise
# and dither generators alike every run, so the sample builds byte for byte.
synth() {
  local name="$1" rate="$2" channels="$3"
  shift 3
  sox -q -R -n -r "$rate" -c "$channels" -b 16 "$out/$name.wav" "$@"
}

# Music, four seconds each: a rising fanfare (the opening), a slow swaying pad
# (the title), a slow chord over a low drone and a brighter arpeggio.
synth bgm_opening 24000 2 synth 1 triangle 262 triangle 392 : synth 1 triangle 294 triangle 440 : \
  synth 2 triangle 330 triangle 494 fade 0.02 2 0.6 gain -14
synth bgm_title 24000 2 synth 4 sine 196 sine 294 tremolo 0.25 30 fade 0.5 4 0.5 gain -12
synth bgm_quay 24000 2 synth 4 sine 220 sine 277 sine 330 sine 110 tremolo 0.5 40 fade 0.05 4 0.05 gain -12
synth bgm_orchard 24000 2 synth 0.5 pluck 392 : synth 0.5 pluck 494 : synth 0.5 pluck 587 : \
  synth 0.5 pluck 494 : synth 2 pluck 392 reverb 40 gain -8
# Jingles and a movie soundtrack.
synth jingle_clear 24000 2 synth 0.25 square 523 : synth 0.25 square 659 : synth 0.6 square 784 fade 0 0.6 0.3 gain -16
synth jingle_fail 24000 2 synth 0.3 sawtooth 330 : synth 0.6 sawtooth 247 fade 0 0.6 0.4 gain -18
synth movie_opening 24000 2 synth 3 pinknoise lowpass 600 fade 1 3 1 gain -10
synth movie_90 24000 2 synth 3 sine 440 sine 660 fade 0.1 3 0.5 gain -14
synth movie_03 24000 2 synth 24 sine 110 sine 165 tremolo 0.2 30 fade 1 24 2 gain -16
# Effects: clicks, chimes, a door and footsteps.
synth se_click 24000 1 synth 0.05 square 1800 fade 0 0.05 0.04 gain -10
synth se_cancel 24000 1 synth 0.15 sine 600-300 fade 0 0.15 0.1 gain -8
synth se_chime 24000 1 synth 0.8 pluck 1046 gain -6
synth se_door 24000 1 synth 0.6 brownnoise lowpass 400 fade 0.01 0.6 0.4 gain -4
synth se_steps 24000 1 synth 0.08 whitenoise lowpass 900 fade 0 0.08 0.07 pad 0 0.2 repeat 2 gain -6
# The minigames' effects: the time-up buzzer, the solved cut-in's rising and
# falling stings and the concentration hum (six seconds, as it is not looped).
synth se_timeup 24000 1 synth 0.7 square 233 fade 0 0.7 0.3 gain -14
synth se_sting_rise 24000 1 synth 0.6 sine 400-1200 fade 0 0.6 0.2 gain -8
synth se_sting_fall 24000 1 synth 0.6 sine 1200-500 fade 0 0.6 0.2 gain -8
synth se_focus_hum 24000 1 synth 6 sine 110 tremolo 3 40 fade 0.3 6 0.3 gain -16

# Voices (espeak-ng writes 16-bit mono WAV, which the encoder takes as it is).
grep -v '^#' "$content/sound/voices.txt" | while IFS=$'\t' read -r name voice text; do
  [ -n "$name" ] || continue
  espeak-ng -v "$voice" -s 150 -w "$out/$name.wav" "$text"
done
