#!/usr/bin/env bash
# A class trial whose anagram names a stage the sample's stage table lacks
# ("--script chap1/trial_anagram_broken") on the sample game's data: the
# trial reports the request ("trial: request 9 (anagram)"), the game cannot
# run on that data, and the story ends with one line naming the fault instead
# of either branch. The program still ends normally.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 300 --gpu null --frames 900 --script chap1/trial_anagram_broken --trace-script \
  "${until_story_ends[@]}" >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -40 "$work/err")"
grep -qF "trial: request 9 (anagram)" "$work/err" ||
  fail "no request line: $(grep "trial\|anagram" "$work/err" | tail -20)"
grep -q "story: chap1/trial_anagram_broken at code position [0-9A-F]*: the anagram cannot run: .*stage_none.*; the story ends" \
  "$work/err" || fail "the story did not end on the broken data: $(grep "story\|anagram" "$work/err" | tail -20)"
grep -q "LOC [12]$" "$work/out" && fail "a branch ran after the broken game: $(tail -20 "$work/out")"
echo "the broken anagram ended the story with its fault: ok"
