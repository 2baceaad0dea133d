#!/usr/bin/env bash
# The logo mode on the sample game's data, headless: the boot movie is found
# and played, the logo picture from the start-up package fades in and out,
# the two caution screens come in, wait and go out, and the title follows;
# with --verbose each step is one line, in order. Scripted input presses a
# pad button as soon as a screen that takes one reports itself, so each
# screen is left at once (the fades still take their 60 frames each), and
# ends the run at the title's End game however long the loads take. A broken
# input script ends the program before it starts (exit status 2, one line).
q7="$1"
data_dir="$2"
. "$(dirname "$0")/script_common.sh"
[ -f "$data_dir/boot/movie_logo.mp4" ] || fail "no boot movie in $data_dir"
use_sample_game

run_sample_game 300 --gpu null --frames 20000 \
  --input "$(dirname "$0")/logo_input.txt" >"$work/out" 2>&1 || fail "exit $?: $(cat "$work/out")"
expected=(
  "logo: 0 (movie preparing) -> 1 (movie playing)"
  "logo: 1 (movie playing) -> 2 (movie ending)"
  "logo: 2 (movie ending) -> 3 (waiting for the start-up)"
  "logo: 3 (waiting for the start-up) -> 7 (logo fading in)"
  "logo: 7 (logo fading in) -> 8 (logo shown)"
  "logo: 8 (logo shown) -> 9 (logo fading out)"
  "logo: 9 (logo fading out) -> 10 (first caution)"
  "logo: 10 (first caution) -> 11 (download caution coming in)"
  "logo: 11 (download caution coming in) -> 12 (download caution shown)"
  "logo: 12 (download caution shown) -> 13 (download caution going out)"
  "logo: 13 (download caution going out) -> 14 (second caution)"
  "logo: 14 (second caution) -> 15 (second caution coming in)"
  "logo: 15 (second caution coming in) -> 16 (second caution shown)"
  "logo: 16 (second caution shown) -> 17 (second caution going out)"
  "logo: 17 (second caution going out) -> 18 (ending)"
  "logo: 18 (ending) -> 19 (done)"
  "mode 0 (logo) -> 1 (title)"
  "MainThread stopped"
)
grep -E "info: (logo:|mode |MainThread)" "$work/out" | sed 's/^q7: info: //' >"$work/lines"
printf '%s\n' "${expected[@]}" | diff - "$work/lines" >"$work/diff" || fail "the logo's steps differ: $(cat "$work/diff")"
grep -qE "info: input: frame [0-9]+: x" "$work/out" || fail "the scripted presses are not logged: $(cat "$work/out")"
grep -qF "info: title: end game" "$work/out" || fail "the run did not end at the title's End game: $(cat "$work/out")"
if grep -E 'warning|error:' "$work/out" >"$work/errors"; then
  fail "warnings: $(cat "$work/errors")"
fi
echo "logo to title: ok"

printf '10 x\n20 jump\n' >"$work/bad.txt"
status=0
"$q7" --headless --input "$work/bad.txt" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a broken input script: exit status $status, expected 2"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "more than one line: $(cat "$work/out")"
grep -qF "bad.txt:2: unknown button or key \"jump\"" "$work/out" || fail "the error does not say where: $(cat "$work/out")"
echo "broken input script: ok"
