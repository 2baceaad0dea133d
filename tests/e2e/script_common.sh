# Sourced by the e2e scripts: a scratch folder removed on exit, and fail().
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# A 16-bit PCM WAV file of noise. Arguments: path channels rate frames.
make_noise_wav() {
  local path="$1" channels="$2" rate="$3" frames="$4"
  local data=$((frames * channels * 2))
  le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
  le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
  {
    printf 'RIFF'; le32 $((36 + data)); printf 'WAVEfmt '; le32 16; le16 1; le16 "$channels"; le32 "$rate"
    le32 $((rate * channels * 2)); le16 $((channels * 2)); le16 16; printf 'data'; le32 "$data"
    head -c "$data" /dev/urandom
  } >"$path"
}
