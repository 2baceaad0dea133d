#!/usr/bin/env bash
# Seeds of debate_file_fuzz: the sample's debate forms and one form of each
# other kind, built by q7tool, each behind the kind byte the target reads
# (0 nonstop, 1 panic, 2 rebuttal, 3 kokovekto, 4 scrum, 5 nico, 6 type).
# Usage: debate_seeds.sh Q7TOOL CONTENT_DIR CORPUS_DIR
set -eu
q7tool="$1" content="$2" out="$3/debate_file_fuzz"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
seed() {  # kind byte, description, seed name
  "$q7tool" debate build "$2" "$work/file.dat"
  { printf "\\x$(printf %02x "$1")"; cat "$work/file.dat"; } >"$out/$3"
}
seed 0 "$content/debate/nonstop_01_US/nonstop_01_000.txt" nonstop
seed 6 "$content/debate/nonstop_01_US/nonstop_type.txt" type
seed 1 "$content/debate/panic_01_US/panic_01_000_1.txt" panic
cutins='cutins
  names "cut_%s" "" "" "" "" ""'
statement() { printf 'statement\n  position %s\n  type %s\n  text_index %s\n  effect_slot -1\n  answer_bullet %s\n' "$@"; }
{ echo "kind rebuttal"; echo header; statement 0 0 0 -1; statement 1 2 1 7; statement 0 0 2 -1
  echo "$cutins"; printf 'section\n  count 2\nsection\nsection\n  count 1\n'; } >"$work/rebuttal.txt"
seed 2 "$work/rebuttal.txt" rebuttal
{ echo "kind kokovekto"; echo header; statement 2 0 0 -1; echo "$cutins"; } >"$work/koko.txt"
seed 3 "$work/koko.txt" kokovekto
{ echo "kind nico"; echo header; statement -1 0 0 -1; } >"$work/nico.txt"
seed 5 "$work/nico.txt" nico
{ echo "kind scrum"; echo header
  for _ in 1 2 3 4; do printf 'statement\n  pair_slot 3\n  text_index -1\n'; done
  for _ in 1 2 3 4 5; do echo push; done
  for _ in $(seq 10); do echo step; done
  echo "$cutins"; } >"$work/scrum.txt"
seed 4 "$work/scrum.txt" scrum
