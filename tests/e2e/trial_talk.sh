#!/usr/bin/env bash
# The class trial's talk in "--script" runs (auto mode, no input): chapter 1's
# debates ("chap1/trial_debate") and its panic debate ("chap1/trial_panic")
# open the trial's conversation window and bring in its frame with the name
# plates; auto mode carries every line on by itself (the debate's first lines,
# its timed question, the rebuttal's line; the panic's first line), the
# speakers' name and icon pictures are in the sample (nobody's, narration's,
# is none: no plate), and the runs print no
# warning but the camera table's (the courtroom's own).
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

check_warnings() {
  local others
  others="$(grep "warning: \|error: " "$work/err" | grep -v "no camera pattern")"
  [ -z "$others" ] || fail "$1 warned: $others"
  # Nobody (998, narration) has no plate: the only name picture left out.
  grep "is not in \"flash/trial/ktcpack/t_chara_name_US.ktc\"" "$work/err" | grep -qv "_998\.ktc" &&
    fail "$1: a speaker's name picture is missing: $(grep "is not in" "$work/err" | grep -v "_998\.ktc")"
  return 0
}

run_sample_game 600 --gpu null --frames 6000 --script chap1/trial_debate --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for command in "WIN WinPlate0 WinRow1 WinColumn1 WinOpen" "FLG on flgTexWindow" "LOC 1" "LOC 2" "LOC 35" \
  "MOD modChoice 3 1 3" "FLG off flgTexWindow" "MOD modNonstop 0 0 0" "LOC 14" "MOD modHanron 0 0 0"; do
  grep -qF "$command" "$work/out" || fail "the debate did not run \"$command\": $(tail -20 "$work/out")"
done
check_warnings "chap1/trial_debate"

run_sample_game 400 --gpu null --frames 3000 --script chap1/trial_panic --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for command in "FLG on flgTexWindow" "LOC 1" "FLG off flgTexWindow" "MOD modStatements 0 0 0" "MOD modPanic 0 0 0"; do
  grep -qF "$command" "$work/out" || fail "the panic did not run \"$command\": $(tail -20 "$work/out")"
done
check_warnings "chap1/trial_panic"
echo "the trial's lines carried by auto mode, no warning: ok"
