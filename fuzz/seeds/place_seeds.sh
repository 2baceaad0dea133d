#!/usr/bin/env bash
# Seeds of stage_settings_fuzz: the sample game's setting tables and the
# tests' table of every kind, built by q7tool dat build, that one cut at
# half its length, and once with a name holding a line break and a quote.
# Usage: place_seeds.sh Q7TOOL SOURCE_DIR CORPUS_DIR
set -eu
q7tool="$1" source="$2" out="$3/stage_settings_fuzz"
mkdir -p "$out"
for tsv in "$source"/content/models/place/*.tsv "$source"/tests/data/place/every_kind.tsv; do
  "$q7tool" dat build "$tsv" "$out/$(basename "$tsv" .tsv).dat"
done
size=$(wc -c <"$out/every_kind.dat")
head -c $((size / 2)) "$out/every_kind.dat" >"$out/every_kind_cut.dat"
# A transparent object's name holding a line break and a quote (the dump
# keeps a record to its line).
LC_ALL=C sed 's/glass/g\n"ss/' "$out/every_kind.dat" >"$out/every_kind_name_break.dat"
