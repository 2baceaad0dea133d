#!/usr/bin/env bash
# Chapter 1's panic debate ("--script chap1/trial_panic") on the sample game's
# data, played by scripted input (trial_panic_input.txt): Veska's line, then
# nothing while the three lanes speak at once. Every lane has its say with no
# refutation (40000), its branch sends the debate round again, until its
# thirty seconds run out (ChkTimeOut) and the story goes on to its end. Each
# request and result is in the trace, every lane's statements reach the
# runner, and no error is reported; every screen the panic debate loads is
# in the sample.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 400 --gpu null --frames 9000 --script chap1/trial_panic \
  --input "$here/trial_panic_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "trial: request 5 (panic)" "trial runner: lane 0 statement 0 flies" "trial runner: lane 1 statement 0 flies" \
  "trial runner: lane 2 statement 1 flies" "trial: panic -> 40000" "trial: panic -> ChkTimeOut"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "trial" "$work/err")"
done
# The story's branches: the lanes' end (LOC 10), the time-out (LOC 11), then its end.
for command in "MOD modPanic 0 0 0" "LOC 10" "LOC 11" "END"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 8$\|LOC 9$\|LOC 12$" "$work/out" && fail "a branch nobody asked for ran: $(tail -20 "$work/out")"
grep -q "error: " "$work/err" && fail "the game reported an error: $(grep "error: " "$work/err")"
missing="$(grep "does not exist" "$work/err")"
[ -z "$missing" ] || fail "the panic debate loads what the sample lacks: $missing"
echo "panic debate went round and timed out: ok"
