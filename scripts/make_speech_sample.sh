#!/usr/bin/env bash
# Regenerates tests/data/speech_22050.wav, the short speech sample that the
# audio encoder's tests code and decode (mono, 16-bit, 22050 Hz, about 1.5 s).
# Needs espeak-ng; the result is committed so that CI does not.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$root/tests/data"
espeak-ng -v en -s 170 -w "$root/tests/data/speech_22050.wav" "The evidence is clear."
