#!/usr/bin/env bash
# "--mode 15" on the sample game's data: the dispatcher starts in the debug
# title instead of the logo. The sample game has no debug title flash, so the
# wait for it ends at once with a message on screen (and the game keeps
# running its frames to the end instead of hanging); "--mode" and
# "--debug-menu-level" refuse bad values before the game starts.
q7="$1"
data_dir="$2"
png_check="$3"
. "$(dirname "$0")/script_common.sh"
use_sample_game

# A sanitizer build takes several hundred frames to reach the debug title.
run_sample_game 300 --frames 600 \
  --mode 15 --debug-menu-level 999 --screenshot "$work/debug.png" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(cat "$work/err")"
for line in "info: mode 0 (logo) -> 15 (debug title)" "warning: debug title: the title flash" "info: MainThread stopped"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(cat "$work/err")"
done
grep -q -- "-> 1 (title)" "$work/err" && fail "the debug title left without input: $(cat "$work/err")"
# The message is drawn (lavapipe): the frame is not all black.
"$png_check" "$work/debug.png" 1920 1080 0 0 0 255 >/dev/null && fail "the message is not on screen"
echo "debug title: ok"

for bad in "--mode 19" "--mode x" "--debug-menu-level" "--debug-menu-level 1z"; do
  status=0
  # shellcheck disable=SC2086
  "$q7" --headless $bad >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "\"$bad\": exit status $status, expected 2"
  grep -qF -- "${bad%% *}" "$work/out" || fail "the refusal does not name the option: $(cat "$work/out")"
done
echo "bad values: ok"
