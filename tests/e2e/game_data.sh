#!/usr/bin/env bash
# Writes the least data directory the game boots on: HOST/data/WIN with the
# resident packages (common, and one a text language) and the adventure mode's resident
# package, each a package of one small file made by q7tool.
# Arguments: q7tool HOST
set -eu
q7tool="$1"
host="$2"
data="$host/data/WIN"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$data/game_resident"
for package in game_resident.ktc game_resident_{JP,US,FR,CN,ZH}.ktc adv_resident.KTC; do
  mkdir -p "$scratch/$package"
  printf 'fixture %s\n' "$package" >"$scratch/$package/readme.txt"
  "$q7tool" ktc pack "$scratch/$package" "$data/game_resident/$package" >/dev/null
done
