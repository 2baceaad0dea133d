#!/usr/bin/env bash
# A class trial that opens on the debate preparation ("--script
# chap1/trial_prep") on the sample game's data, played by scripted input that
# waits on the reported events (trial_prep_input.txt): the briefing's menu,
# the cursor wrapped up to begin, its question, yes. The story waits at the
# briefing until the yes, loads the debate meanwhile, waits for the briefing
# to end, and only then opens the nonstop debate. On the GPU, the briefing
# asking to begin is the kept golden (trial_prep_shot_input.txt).
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 400 --gpu null --frames 3000 --script chap1/trial_prep \
  --input "$here/trial_prep_input.txt" --trace-script >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
for line in "debate prep: menu on item 0" "debate prep: cursor on item 3" "debate prep: begin? yes or no" \
  "debate prep: begin" "debate prep: ended" "trial: request 1 (nonstop)"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(grep "debate prep\|trial:" "$work/err" | tail -20)"
done
# The debate comes after the briefing's end, never before it.
ended=$(grep -nF "debate prep: ended" "$work/err" | head -1 | cut -d: -f1)
debate=$(grep -nF "trial: request 1 (nonstop)" "$work/err" | head -1 | cut -d: -f1)
[ "$ended" -lt "$debate" ] || fail "the debate began before the briefing ended: $(grep "debate prep\|trial:" "$work/err")"
for command in "MOD modDebatePrep 0 0 0" "MOD modNonstopData 1 0 0" "MOD modDebatePrep modEnd 0 0" "LOC 1" \
  "MOD modNonstop 0 0 0"; do
  grep -qF "$command" "$work/out" || fail "the story did not run \"$command\": $(tail -20 "$work/out")"
done
grep -q "cannot be loaded" "$work/err" && fail "a briefing package is missing: $(grep "cannot be loaded" "$work/err")"
# (The sample's courtroom lacks some of the debate's camera patterns: those warnings are the debate's.)
grep "error: \|warning: .*debate prep" "$work/err" >"$work/errors" && fail "errors were reported: $(cat "$work/errors")"

run_sample_game 300 --gpu vulkan --still-stages --frames 1500 --script chap1/trial_prep \
  --input "$here/trial_prep_shot_input.txt" --screenshot "$work/prep.png" \
  --screenshot-on "debate prep: begin? yes or no" >"$work/out" 2>"$work/err" || fail "exit $?: $(tail -20 "$work/err")"
"$png_compare" "$work/prep.png" "$here/expected/trial_prep_briefing.png" 12 0 0 1920 1080 >"$work/check" 2>&1 ||
  fail "the briefing's picture differs from the golden: $(cat "$work/check")"
echo "the briefing opened the trial, its yes began the debate, its picture compared: ok"
