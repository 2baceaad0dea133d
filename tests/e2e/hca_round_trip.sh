#!/usr/bin/env bash
# q7tool hca encode, info and decode over the committed speech sample and a
# generated stereo float WAV: the decoded WAV has the source's length and stays
# within 30 dB of it at the default quality, loop points come back from info,
# lower quality makes smaller streams, pipes work as input and output, and cut
# or wrong inputs are refused.
q7tool="$1"
speech="$2"
. "$(dirname "$0")/script_common.sh"

# Signal-to-noise ratio in dB of a decoded 16-bit WAV against its source (any
# PCM 16-bit or float 32-bit WAV with a 44-byte header).
snr() {
  python3 - "$1" "$2" <<'EOF'
import math, struct, sys
def read(path):
    data = open(path, 'rb').read()
    tag, channels, rate, _, _, bits = struct.unpack('<HHIIHH', data[20:36])
    body = data[44:]
    if tag == 3:
        values = struct.unpack('<%df' % (len(body) // 4), body)
    else:
        values = [v / 32768.0 for v in struct.unpack('<%dh' % (len(body) // 2), body)]
    return channels, rate, values
c1, r1, a = read(sys.argv[1])
c2, r2, b = read(sys.argv[2])
if (c1, r1, len(a)) != (c2, r2, len(b)):
    print('shape %s vs %s' % ((c1, r1, len(a)), (c2, r2, len(b))))
    sys.exit(1)
signal = sum(x * x for x in a)
noise = sum((x - y) ** 2 for x, y in zip(a, b))
print('%.1f' % (10 * math.log10(signal / noise) if noise else 200.0))
EOF
}

# A stereo float WAV at 44.1 kHz: a 440 Hz tone left, a falling sweep right.
python3 - "$work/stereo.wav" <<'EOF'
import math, struct, sys
rate, frames = 44100, 30011
samples = []
for i in range(frames):
    t = i / rate
    samples += [0.5 * math.sin(2 * math.pi * 440 * t), 0.4 * math.sin(2 * math.pi * (2000 - 900 * t) * t)]
body = struct.pack('<%df' % len(samples), *samples)
header = b'RIFF' + struct.pack('<I', 36 + len(body)) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 3, 2, rate, rate * 8, 8, 32)
open(sys.argv[1], 'wb').write(header + b'data' + struct.pack('<I', len(body)) + body)
EOF

for source in "$speech" "$work/stereo.wav"; do
  name="$(basename "$source" .wav)"
  "$q7tool" hca encode "$source" "$work/$name.hca" || fail "$name: encode failed"
  "$q7tool" hca info "$work/$name.hca" >"$work/$name.info" || fail "$name: info failed"
  "$q7tool" hca decode "$work/$name.hca" "$work/$name.out.wav" || fail "$name: decode failed"
  value="$(snr "$source" "$work/$name.out.wav")" || fail "$name: $value"
  awk -v v="$value" 'BEGIN { exit !(v >= 30) }' || fail "$name: SNR $value dB is below 30 dB"
  grep -q '^loop none$' "$work/$name.info" || fail "$name: info shows a loop"
  echo "$name: $(stat -c %s "$source") bytes -> $(stat -c %s "$work/$name.hca") bytes, SNR $value dB"
done
grep -q '^channels 1, sample rate 22050,' "$work/$(basename "$speech" .wav).info" || fail "speech: wrong info"
grep -q '^channels 2, sample rate 44100,' "$work/stereo.info" || fail "stereo: wrong info"
grep -q 'samples 30011$' "$work/stereo.info" || fail "stereo: info does not give 30011 samples"

# Streams: a WAV from a pipe encodes to the same bytes, a decode to a pipe gives
# the same WAV, and a pipe that ends early fails without leaving a partial file.
cat "$work/stereo.wav" | "$q7tool" hca encode /dev/stdin "$work/piped.hca" || fail "encode from a pipe failed"
cmp -s "$work/piped.hca" "$work/stereo.hca" || fail "encoding from a pipe gave other bytes"
"$q7tool" hca decode "$work/stereo.hca" /dev/stdout | cmp -s - "$work/stereo.out.wav" || fail "decoding to a pipe differs"
"$q7tool" hca decode /dev/stdin "$work/piped.wav" <"$work/stereo.hca" || fail "decode from standard input failed"
cmp -s "$work/piped.wav" "$work/stereo.out.wav" || fail "decoding from standard input differs"
head -c 100000 "$work/stereo.wav" | "$q7tool" hca encode /dev/stdin "$work/short.hca" 2>"$work/short.err" &&
  fail "a WAV cut short in a pipe encoded"
grep -q 'the samples end after' "$work/short.err" || fail "cut pipe: $(cat "$work/short.err")"
[ ! -e "$work/short.hca" ] || fail "a partial stream was left behind"
head -c $(($(stat -c %s "$work/stereo.hca") - 100)) "$work/stereo.hca" | "$q7tool" hca decode /dev/stdin "$work/short.wav" 2>"$work/short.err" &&
  fail "a stream cut short in a pipe decoded"
[ ! -e "$work/short.wav" ] || fail "a partial WAV was left behind"

# Loop points in samples come back as given.
"$q7tool" hca encode "$work/stereo.wav" "$work/loop.hca" --loop 1000 29000 --quality 2 || fail "loop: encode failed"
"$q7tool" hca info "$work/loop.hca" | grep -q '^loop 1000 29000 ' || fail "loop: info does not give 1000 29000"

# Intensity stereo over the top 64 bands.
"$q7tool" hca encode "$work/stereo.wav" "$work/joint.hca" --stereo-bands 64 || fail "stereo bands: encode failed"
"$q7tool" hca info "$work/joint.hca" | grep -q '^bands 128 total, 64 base, 64 stereo,' || fail "stereo bands: wrong info"
"$q7tool" hca decode "$work/joint.hca" "$work/joint.wav" || fail "stereo bands: decode failed"
value="$(snr "$work/stereo.wav" "$work/joint.wav")" || fail "stereo bands: $value"
awk -v v="$value" 'BEGIN { exit !(v >= 10) }' || fail "stereo bands: SNR $value dB"

# Quality: 1 is smaller than 5.
"$q7tool" hca encode "$speech" "$work/q1.hca" --quality 1 || fail "quality 1: encode failed"
"$q7tool" hca encode "$speech" "$work/q5.hca" --quality 5 || fail "quality 5: encode failed"
[ "$(stat -c %s "$work/q1.hca")" -lt "$(stat -c %s "$work/q5.hca")" ] || fail "quality 1 is not smaller than 5"

# Refusals: each fails with exit code 1 and one line on standard error.
refused() {
  local what="$1"
  shift
  "$q7tool" "$@" >/dev/null 2>"$work/refused.err" && fail "$what succeeded"
  [ "$(wc -l <"$work/refused.err")" = 1 ] || { cat "$work/refused.err"; fail "$what: not one error line"; }
}
size="$(stat -c %s "$work/stereo.hca")"
head -c $((size - 100)) "$work/stereo.hca" >"$work/cut.hca"
head -c 1000 "$work/stereo.wav" >"$work/cut.wav"
printf 'not audio at all' >"$work/junk.bin"
refused "decode of a cut stream" hca decode "$work/cut.hca" "$work/cut.out.wav"
refused "info of a non-stream" hca info "$work/junk.bin"
refused "encode of a cut WAV" hca encode "$work/cut.wav" "$work/cut2.hca"
refused "encode of a non-WAV" hca encode "$work/junk.bin" "$work/junk.hca"
refused "a loop past the end" hca encode "$work/stereo.wav" "$work/bad.hca" --loop 0 30012
refused "quality 6" hca encode "$work/stereo.wav" "$work/bad.hca" --quality 6
refused "a missing argument" hca encode "$work/stereo.wav"
refused "stereo bands on mono" hca encode "$speech" "$work/bad.hca" --stereo-bands 10
echo "bad inputs refused"
