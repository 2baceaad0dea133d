#!/usr/bin/env bash
# The extras' date mode on the sample game's data, headless: one day of a
# date ("--script vodeza/vodeza_top") by scripted input (date_mode_input.txt).
# The destination list closes on the second place, the date's window takes
# the second of three answers, the banner turns to the evening and to the
# next day, and the diagnosis closes on cancel; the log holds each in order
# and no package of the date mode is missing.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu null --frames 9000 --script vodeza/vodeza_top \
  --input "$here/date_mode_input.txt" >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
grep -q "error: story\|error: date" "$work/err" && fail "the story reported an error: $(cat "$work/err")"
grep -q "cannot load" "$work/err" && fail "a package is missing: $(grep "cannot load" "$work/err")"
grep -o 'info: \(date list: closed\|date answers: Choice\|day banner\|diagnosis: closed\).*' "$work/err" >"$work/date"
expected=(
  'date list: closed on destination 1'
  'date answers: Choice1'
  'day banner: day 1, night'
  'day banner: day 2, day'
  'diagnosis: closed'
)
printf 'info: %s\n' "${expected[@]}" >"$work/expected"
diff -u "$work/expected" "$work/date" >"$work/diff" || fail "the date's lines: $(cat "$work/diff") $(cat "$work/err")"
grep -qF 'info: story: run of "vodeza/vodeza_top" ended' "$work/err" || fail "the date did not end: $(cat "$work/err")"
echo "one day of a date: ok"
