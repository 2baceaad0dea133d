#!/usr/bin/env bash
# Chapter 1's panic debate ("--script chap1/trial_panic") missed by scripted
# input (trial_panic_miss_input.txt): the rope, the wrong bullet, fired
# into the bottom right view at lane 2's weak point misses (lane 2 x 1000 +
# 1 = 2001); the miss's line (LOC 9) shows, "ChkEnd" sends the debate on,
# and it times out unrefuted (LOC 11) before the story ends; no error.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 400 --gpu null --frames 9000 --script chap1/trial_panic \
  --input "$here/trial_panic_miss_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "trial: request 5 (panic)" "trial: panic -> 2001" "trial: panic -> ChkTimeOut"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "trial" "$work/err")"
done
grep -qF "trial: panic -> 12002" "$work/err" && fail "the wrong bullet refuted: $(grep "trial" "$work/err")"
# The miss comes first, the time-out after it.
[ "$(grep -n "trial: panic -> 2001" "$work/err" | head -1 | cut -d: -f1)" -lt \
  "$(grep -n "trial: panic -> ChkTimeOut" "$work/err" | head -1 | cut -d: -f1)" ] ||
  fail "the time-out came before the miss: $(grep "trial" "$work/err")"
for command in "MOD modPanic 0 0 0" "LOC 9" "LOC 11" "END"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "LOC 8$\|LOC 12$" "$work/out" && fail "a branch nobody asked for ran: $(tail -20 "$work/out")"
grep -q "error: " "$work/err" && fail "the game reported an error: $(grep "error: " "$work/err")"
echo "panic debate missed with the wrong bullet, then timed out: ok"
