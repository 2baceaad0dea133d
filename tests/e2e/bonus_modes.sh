#!/usr/bin/env bash
# Modes 3-6 on the sample game's data, headless, with scripted input: the
# board game and the dungeon RPG (their least screens) are left with decide
# and cancel and return to the title; the second story line's menu goes back
# to the title from its last entry (up from the first wraps there); the novel
# test mode is left with START for the debug main menu.
q7="$1"
data_dir="$2"
. "$(dirname "$0")/script_common.sh"
use_sample_game

# mode, its name, the presses, the line of its end
runs=(
  "3|board game|60 decide|mode 3 (board game) -> 1 (title)"
  "4|dungeon RPG|60 cancel|mode 4 (dungeon RPG) -> 1 (title)"
  "5|vodeza|150 up;153 decide|mode 5 (vodeza) -> 1 (title)"
  "6|novel test|60 start|mode 6 (novel test) -> 16 (debug main menu)"
)
for run in "${runs[@]}"; do
  IFS='|' read -r mode name presses last <<<"$run"
  tr ';' '\n' <<<"$presses" >"$work/keys$mode.txt"
  run_sample_game 300 --gpu null --frames 240 \
    --mode "$mode" --input "$work/keys$mode.txt" >"$work/out$mode" 2>&1 || fail "mode $mode: exit $?: $(cat "$work/out$mode")"
  for line in "mode 0 (logo) -> $mode ($name)" "$last" "MainThread stopped"; do
    grep -qF "info: $line" "$work/out$mode" || fail "mode $mode: no \"$line\": $(cat "$work/out$mode")"
  done
  # Nothing ends the mode before its last press.
  press="${presses##*;}"
  press_line="$(grep -nF "info: input: frame ${press%% *}: ${press#* }" "$work/out$mode" | head -1 | cut -d: -f1)"
  end_line="$(grep -nF "info: $last" "$work/out$mode" | head -1 | cut -d: -f1)"
  [ -n "$press_line" ] && [ "$press_line" -lt "$end_line" ] || fail "mode $mode ended before its press: $(cat "$work/out$mode")"
  echo "mode $mode: ok"
done
