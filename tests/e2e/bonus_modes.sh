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

# mode, its name, its frame limit, the presses (each waiting for the event it
# needs, never for a frame number), the line of its end. The modes that go
# back to the title end the run there by its End game (up from New game wraps
# there); the debug main menu has no way out, so mode 6 ends at its frame
# limit, which a sanitizer build's start-up reaches with room to spare.
end_game='after "-> 1 (title)" 10/20 up:3 decide:3'
runs=(
  "3|board game|20000|after \"-> 3 (board game)\" 40/20 decide:3;$end_game|mode 3 (board game) -> 1 (title)"
  "4|dungeon RPG|20000|after \"-> 4 (dungeon RPG)\" 40/20 cancel:3;$end_game|mode 4 (dungeon RPG) -> 1 (title)"
  "5|vodeza|20000|after \"date title: menu open\" 5/20 up:3;after \"date title: cursor on 1\" 5/20 decide:3;$end_game|mode 5 (vodeza) -> 1 (title)"
  "6|novel test|900|after \"-> 6 (novel test)\" 40/20 start:3|mode 6 (novel test) -> 16 (debug main menu)"
)
for run in "${runs[@]}"; do
  IFS='|' read -r mode name frames presses last <<<"$run"
  tr ';' '\n' <<<"$presses" >"$work/keys$mode.txt"
  run_sample_game 300 --gpu null --frames "$frames" \
    --mode "$mode" --input "$work/keys$mode.txt" >"$work/out$mode" 2>&1 || fail "mode $mode: exit $?: $(cat "$work/out$mode")"
  for line in "mode 0 (logo) -> $mode ($name)" "$last" "MainThread stopped"; do
    grep -qF "info: $line" "$work/out$mode" || fail "mode $mode: no \"$line\": $(cat "$work/out$mode")"
  done
  [ "$frames" = 900 ] || grep -qF "info: title: end game" "$work/out$mode" ||
    fail "mode $mode: the run did not end at the title's End game: $(cat "$work/out$mode")"
  # Nothing ends the mode before its last press (the last of the mode's own lines).
  own="$(grep -vF -- "$end_game" "$work/keys$mode.txt" | tail -1)"
  press="${own##* }"
  press_line="$(grep -nF ": $press" "$work/out$mode" | grep "info: input: frame [0-9]*: " | head -1 | cut -d: -f1)"
  end_line="$(grep -nF "info: $last" "$work/out$mode" | head -1 | cut -d: -f1)"
  [ -n "$press_line" ] && [ "$press_line" -lt "$end_line" ] || fail "mode $mode ended before its press: $(cat "$work/out$mode")"
  echo "mode $mode: ok"
done
