#!/usr/bin/env bash
# The title and the extras on the sample game's data ("--mode 1"), driven by
# scripted pad input: the title's extras entry, then every entry of the
# extras menu in turn (the five galleries, the prize machine and the casino)
# in and out again, each coming back to the extras on its own entry (the next
# entry is one press down from there), back to the title, and its end-game
# entry, which quits with status 0. Each mode change is logged (--verbose)
# and must be exactly the menus' exits. The casino runs the sample game's
# casino script to its end; the sample game has no extras background, whose
# load fails without stopping the run.
q7="$1"
data_dir="$2"
. "$(dirname "$0")/script_common.sh"
use_sample_game

# The title opens at once; the extras wait for the end of the start-up
# (fifteen seconds of frames here: the sample game's takes a fraction of
# one). Twenty frames between presses let each screen open; the prize
# machine and the casino fade out (30 frames) and back in (60), and the
# casino loads its script package in between, which takes longer on a busy
# machine: it comes last, with time to spare.
cat >"$work/input.txt" <<'INPUT'
10 down        # title: extras
20 decide
900 decide     # event gallery
920 cancel
940 down       # movie gallery
960 decide
980 cancel
1000 down      # artwork gallery
1020 decide
1040 cancel
1060 down      # sound gallery
1080 decide
1100 cancel
1120 down      # prize machine
1140 decide
1200 cancel
1280 down      # intimacy events
1300 down
1320 decide
1340 cancel
1360 up        # casino: its script ends by itself, once its package has loaded
1380 decide
1780 cancel    # back to the title, on its extras entry
1800 down      # end game
1820 decide
INPUT
status=0
run_sample_game 500 --gpu null --frames 2400 --mode 1 \
  --input "$work/input.txt" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
grep -o "info: mode [-0-9]* ([a-z ]*) -> [-0-9]* ([a-z ]*)" "$work/err" | sed 's/([a-z ]*)//g; s/info: mode //' \
  >"$work/modes"
printf '%s\n' "0  -> 1 " "1  -> 2 " "2  -> 8 " "8  -> 2 " "2  -> 9 " "9  -> 2 " "2  -> 10 " "10  -> 2 " \
  "2  -> 7 " "7  -> 2 " "2  -> 13 " "13  -> 2 " "2  -> 11 " "11  -> 2 " "2  -> 12 " "12  -> 2 " "2  -> 1 " \
  >"$work/expected"
diff -u "$work/expected" "$work/modes" >"$work/diff" || fail "mode changes: $(cat "$work/diff") $(cat "$work/err")"
for line in "warning: extras: background flash/gallery/program/g_bg_image/g_bg_" \
  "info: story: gallery/casino_00 ran to the end of its code" "info: title: end game" "info: MainThread stopped"; do
  grep -qF "$line" "$work/err" || fail "no \"$line\": $(cat "$work/err")"
done
grep -q "error: story" "$work/err" && fail "the casino's script reported an error: $(cat "$work/err")"
# The end-game entry ended the run, not the frame limit.
grep -qF "info: input: frame 1820: decide" "$work/err" || fail "the last press did not come"
echo "title, extras, each gallery and back, end game: ok"
