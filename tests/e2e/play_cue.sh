#!/usr/bin/env bash
# q7 --play-cue: the game binary plays a cue of a cue sheet in its data
# directory (a memory waveform and a streamed one at once) to SDL's dummy audio
# driver in real time, to the cue's end, and reports the buffers that went out
# late (how many depends on the machine's load, so any count passes).
q7="$1"
q7tool="$2"
speech="$3"  # a mono speech recording (WAV)
. "$(dirname "$0")/script_common.sh"

data="$work/host/data/WIN"
mkdir -p "$data"
"$q7tool" hca encode "$speech" "$work/speech.hca" >/dev/null || fail "hca encode"
"$q7tool" hca encode "$speech" "$work/quiet.hca" --quality 2 >/dev/null || fail "hca encode (quality 2)"
cat >"$work/voices.txt" <<'DESC'
sheet voices
wave 0 speech.hca
wave 1 quiet.hca stream
cue 4 greeting
  track wave=0
  track wave=1
DESC
"$q7tool" acb build "$work/voices.txt" "$data/voices.acb" >/dev/null || fail "acb build"
[ -f "$data/voices.awb" ] || fail "no stream bank beside the cue sheet"

export SDL_AUDIODRIVER=dummy
out="$("$q7" --headless --gpu null -dir "$work/host" --play-cue voices.acb greeting)" || fail "q7 --play-cue exited with $?: $out"
echo "$out"
echo "$out" | grep -q '^played cue 4 "greeting" of voices.acb: [0-9]* ms of 1506 ms, [0-9]* underruns$' ||
  fail "unexpected report: $out"
# To its end: at least the cue's length went out (late buffers add silence).
played_ms="$(echo "$out" | sed -n 's/^played cue .*: \([0-9]*\) ms of .*/\1/p')"
[ "$played_ms" -ge 1506 ] || fail "the cue stopped after $played_ms ms: $out"
# By id, and an unknown cue.
"$q7" --headless --gpu null -dir "$work/host" --play-cue voices.acb 4 >/dev/null || fail "cue by id"
if "$q7" --headless --gpu null -dir "$work/host" --play-cue voices.acb nobody >/dev/null 2>"$work/err"; then
  fail "an unknown cue played"
fi
grep -q 'no cue "nobody"' "$work/err" || fail "unknown cue: $(cat "$work/err")"
echo "play cue: ok"
