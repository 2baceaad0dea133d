#!/usr/bin/env bash
# The debug title's script test on the sample game ("--mode 15
# --debug-menu-level 1"), driven by scripted input that waits for what it
# reports: the script test starts test/Testmenu, whose choices lead by group
# to every scene script of the sample; the movies' group and the captioned
# movie are picked, and the run ends as its first caption line shows (the
# picture taken then is not compared: the GPU is the null one). Nothing the
# scenes load is missing.
q7="$1"
data_dir="$2"
here="$(dirname "$0")"
. "$here/script_common.sh"
use_sample_game

run_sample_game 400 --gpu null --frames 6000 --mode 15 --debug-menu-level 1 --trace-script \
  --input "$here/debug_script_test_input.txt" --screenshot "$work/caption.png" \
  --screenshot-on "movie 3: caption line 0 on screen" >"$work/out" 2>"$work/err" ||
  fail "exit $?: $(tail -40 "$work/err")"
# (The debug title's own flash is not in the sample: its load failure is the path taken.)
grep -E "error: |warning: .*(does not exist|failed)|no row" "$work/err" | grep -vF "flash/title/dbg_title.ktc" \
  >"$work/errors" && fail "errors or missing data: $(cat "$work/errors")"
grep -qF 'info: story: run of "test/Testmenu" starts' "$work/err" ||
  fail "the script test did not start test/Testmenu: $(tail -20 "$work/err")"
grep -q "^test/Testmenu [0-9a-f]* SUB gallery/movie_03 lab_Top" "$work/out" ||
  fail "the test menu did not call gallery/movie_03: $(grep Testmenu "$work/out" | tail -5)"
grep -qF "info: movie 3: caption line 0 of text table 48 shown" "$work/err" ||
  fail "the movie's first caption did not show: $(tail -20 "$work/err")"
echo "debug title, script test, the captioned movie: ok"
