#!/usr/bin/env bash
# "--script REF" on the sample game's data: after the boot the logo hands over
# to the story (mode -1) instead of the title, the prologue runs to its end
# with "--trace-script" printing exactly the kept trace (expected/
# prologue_trace.txt; Q7_UPDATE_TRACES=1 writes it anew, to be looked at before
# it is committed), its kinema conversation opens and closes the cut-in screen
# with every package loaded, and the game goes on to the title; a malformed REF is
# refused before the game starts (exit status 2, naming the option), and one
# that names no script ends the run after the boot (exit status 2, one line).
q7="$1"
data_dir="$2"
. "$(dirname "$0")/script_common.sh"
use_sample_game

run_sample_game 500 --gpu null --frames 7200 \
  --script chap0/prologue_top --trace-script >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
for line in "mode 0 (logo) -> -1 (story)" "cut-in screen: opening (mode 1, layout 6, type 4)" \
  "cut-in screen: closed" "MainThread stopped"; do
  grep -qF "info: $line" "$work/err" || fail "no \"$line\": $(cat "$work/err")"
done
grep -q "mode 0 (logo) -> 1 (title)" "$work/err" && fail "the logo went to the title: $(cat "$work/err")"
grep -qF "info: mode -1 (story) -> 1 (title)" "$work/err" || fail "the story did not end at the title: $(cat "$work/err")"
grep -q "error: story" "$work/err" && fail "the story reported an error: $(cat "$work/err")"
grep -q "cut-in screen: .* cannot load" "$work/err" && fail "a cut-in package is missing: $(cat "$work/err")"
kept="$(dirname "$0")/expected/prologue_trace.txt"
if [ "${Q7_UPDATE_TRACES:-0}" != "0" ]; then
  cp "$work/out" "$kept" || fail "cannot write $kept"
fi
diff -u "$kept" "$work/out" >"$work/diff" || fail "the trace differs from the kept one: $(cat "$work/diff")"
echo "story start: ok"

status=0
"$q7" --headless --script prologue_top >"$work/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a reference without '/': exit status $status, expected 2"
grep -qF -- "--script" "$work/out" || fail "the refusal does not name the option: $(cat "$work/out")"
echo "malformed reference: ok"

# A well-formed reference that names no script (an unknown group, a name its
# group's package lacks) ends the run after the boot with one error line and
# exit status 2; the title never starts.
for ref in nosuch/prologue_top chap0/no_such_script; do
  status=0
  timeout "$(e2e_seconds 120)" "$q7" --headless --unpaced --gpu null --frames 3000 --language english \
    -dir "$work/good" --script "$ref" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] || fail "$ref: exit status $status, expected 2: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$ref: not one line: $(cat "$work/err")"
  grep -qF "error: story:" "$work/err" || fail "$ref: no error line: $(cat "$work/err")"
  grep -qF "$ref" "$work/err" || grep -qF "${ref#*/}" "$work/err" || fail "$ref: the line does not name it: $(cat "$work/err")"
  # It ends by itself, at once: the title never runs up to the frame limit.
  run_sample_game 120 --gpu null --frames 100000 --script "$ref" >"$work/out" 2>"$work/err" || true
  grep -qF "the frame limit" "$work/err" && fail "$ref: the run went on: $(cat "$work/err")"
  grep -qF "info: MainThread stopped" "$work/err" || fail "$ref: the run did not end: $(cat "$work/err")"
done
echo "unknown reference: ok"
