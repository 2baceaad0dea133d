#!/usr/bin/env bash
# Seeds of model_blocks_fuzz: models built by q7tool model build from the
# descriptions in DESC_DIR (*.desc), each as the target frames it: uint32
# ".srdv" size, the container, the ".srdv".
# Usage: model_seeds.sh Q7TOOL DESC_DIR CORPUS_DIR
set -eu
q7tool="$1" descs="$2" out="$3/model_blocks_fuzz"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
for desc in "$descs"/*.desc; do
  name="$(basename "$desc" .desc)"
  "$q7tool" model build "$desc" "$work/$name.srd"
  touch "$work/$name.srdv"
  { le32 "$(stat -c %s "$work/$name.srdv")"; cat "$work/$name.srd" "$work/$name.srdv"; } >"$out/$name.bin"
done
