#!/usr/bin/env bash
# q7tool acb render: a cue with two tracks (a stereo waveform of 1 s from the
# cue sheet's memory bank and a mono one of 0.5 s streamed from the wave bank
# beside it) renders to a 48 kHz stereo WAV as long as the longer track, at the
# level of both tracks while both play and of the first alone afterwards. Cues
# are found by name and by id; a looping cue needs --seconds; unknown cues fail.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

# A 16-bit WAV of a 1 kHz square wave of amplitude 4369/32768 (0.1333).
make_wav() {
  local out="$1" channels="$2" frames="$3"
  local bytes=$((frames * channels * 2)) rate_bytes=$((48000 * channels * 2))
  le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
  {
    printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16
    printf '\x01\x00'; printf "\\x0$channels\\x00"; le32 48000; le32 $rate_bytes
    printf "\\x0$((channels * 2))\\x00\\x10\\x00"
    printf 'data'; le32 $bytes
  } >"$out"
  local high='\x11\x11' low='\xef\xee' i
  [ "$channels" = 2 ] && high='\x11\x11\x11\x11' && low='\xef\xee\xef\xee'
  : >"$work/period"
  for i in $(seq 24); do printf "$high" >>"$work/period"; done
  for i in $(seq 24); do printf "$low" >>"$work/period"; done
  # 2048 periods by doubling, cut to the length wanted.
  cp "$work/period" "$work/periods"
  for i in $(seq 11); do cat "$work/periods" "$work/periods" >"$work/periods2" && mv "$work/periods2" "$work/periods"; done
  head -c "$bytes" "$work/periods" >>"$out"
}

# RMS of the left channel over frames [from, to) of a 16-bit stereo WAV.
left_rms() {
  od -An -v -t d2 -j 44 "$1" | tr -s ' ' '\n' | awk -v from="$2" -v to="$3" '
    NF == 0 { next }
    { if (n % 2 == 0) { f = n / 2; if (f >= from && f < to) { s += ($1 / 32768.0) ^ 2; c++ } } n++ }
    END { if (c == 0) print 0; else printf "%.4f\n", sqrt(s / c) }'
}

within() {  # value low high
  awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'
}

make_wav "$work/stereo.wav" 2 48000
make_wav "$work/mono.wav" 1 24000
"$q7tool" hca encode "$work/stereo.wav" "$work/stereo.hca" >/dev/null || fail "hca encode stereo"
"$q7tool" hca encode "$work/mono.wav" "$work/mono.hca" >/dev/null || fail "hca encode mono"
"$q7tool" hca encode "$work/mono.wav" "$work/loop.hca" --loop 0 24000 >/dev/null || fail "hca encode loop"

cat >"$work/tracks.txt" <<'EOF'
sheet tracks
wave 0 stereo.hca
wave 1 mono.hca stream
wave 2 loop.hca loop
cue 5 both
  track wave=0
  track wave=1
cue 6 mono_only wave=1
cue 7 forever wave=2
EOF
"$q7tool" acb build "$work/tracks.txt" "$work/tracks.acb" >/dev/null || fail "acb build"
[ -s "$work/tracks.awb" ] || fail "no stream bank beside the cue sheet"

# The two-track cue: 1 s long; both tracks for the first half, the stereo one after.
out="$("$q7tool" acb render "$work/tracks.acb" both "$work/both.wav")" || fail "render both: $out"
echo "$out"
case "$out" in *" 48000 frames "*) ;; *) fail "both: expected 48000 frames: $out" ;; esac
size=$(stat -c %s "$work/both.wav")
[ "$size" = $((44 + 48000 * 4)) ] || fail "both.wav is $size bytes"
first=$(left_rms "$work/both.wav" 2000 22000)
second=$(left_rms "$work/both.wav" 26000 46000)
# 0.1333 + 0.1333 x 0.707 (the mono track panned to the centre) = 0.2276, then 0.1333.
within "$first" 0.19 0.27 || fail "both tracks: left RMS $first, expected about 0.228"
within "$second" 0.11 0.16 || fail "first track alone: left RMS $second, expected about 0.133"

# By id: the streamed mono track alone, half a second.
out="$("$q7tool" acb render "$work/tracks.acb" 6 "$work/mono_out.wav")" || fail "render by id: $out"
case "$out" in *" 24000 frames "*) ;; *) fail "mono_only: expected 24000 frames: $out" ;; esac
level=$(left_rms "$work/mono_out.wav" 2000 22000)
within "$level" 0.075 0.115 || fail "mono track: left RMS $level, expected about 0.094"

# A looping cue plays only for as long as it is told.
if "$q7tool" acb render "$work/tracks.acb" forever "$work/loop_out.wav" 2>"$work/err"; then
  fail "a looping cue rendered without --seconds"
fi
grep -q -- "--seconds" "$work/err" || fail "looping cue: $(cat "$work/err")"
out="$("$q7tool" acb render "$work/tracks.acb" forever "$work/loop_out.wav" --seconds 2)" || fail "render loop: $out"
case "$out" in *" 96000 frames "*) ;; *) fail "forever: expected 96000 frames: $out" ;; esac
level=$(left_rms "$work/loop_out.wav" 60000 90000)
within "$level" 0.075 0.115 || fail "looping track after a loop: left RMS $level"

# Unknown cues and files are refused.
"$q7tool" acb render "$work/tracks.acb" nothing "$work/x.wav" 2>/dev/null && fail "unknown cue rendered"
"$q7tool" acb render "$work/tracks.acb" 99 "$work/x.wav" 2>/dev/null && fail "unknown id rendered"
"$q7tool" acb render "$work/stereo.wav" 5 "$work/x.wav" 2>/dev/null && fail "a WAV file was taken for a cue sheet"
echo "PASS"
