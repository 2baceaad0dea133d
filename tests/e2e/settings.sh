#!/usr/bin/env bash
# The player's settings and the command line, headless on the sample game:
# a run made for tests (a frame limit, scripted input, unpaced) writes no
# config.txt and leaves a player's file as it was, a damaged one too (one
# warning); a player's own headless run writes the whole file (the window's
# size, never zeros), the same bytes again on the next run, and keeps the
# window keys a windowed run saved; a window too large to make opens at the
# default size (one warning naming config.txt); a player's run keeps a
# config.txt that cannot be read as config.txt.bad (one warning naming both)
# before the defaults are written; a French locale with English data only
# reaches the title in English with one warning. Warnings are written without
# --verbose. Every refused option ends the program with status 2 and one line
# naming it, before anything starts.
q7="$1"
data_dir="$2"
. "$(dirname "$0")/script_common.sh"
start_timeout=300  # a sanitizer build starts slowly
use_sample_game
export XDG_DATA_HOME="$work/user" XDG_CONFIG_HOME="$work/config"

window_keys() { grep -E '^window_(mode|top_x|top_y|size_x|size_y) = ' "$1"; }

# A run for tests, without --verbose: only warnings and errors are written.
test_run() {
  timeout "$(e2e_seconds 300)" "$q7" --headless --unpaced --gpu null --language english -dir "$work/good" \
    --frames 30 "$@" >"$work/out" 2>&1
}

test_run || fail "test run: exit $?: $(cat "$work/out")"
[ ! -e config.txt ] || fail "a run with --frames wrote config.txt: $(cat config.txt)"
[ ! -s "$work/out" ] || fail "a quiet run wrote lines: $(cat "$work/out")"
echo "a run for tests writes no config.txt: ok"

# A player's first headless run writes the whole file, with the window's size;
# the next one writes the same bytes (pad_any's line too).
player_run 300 --headless --gpu null || fail "first player's run: exit $?: $(cat "$work/out")"
[ -f config.txt ] || fail "no config.txt after a player's run: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "a quiet player's run wrote lines: $(cat "$work/out")"
grep -q '^window_size_x = 0' config.txt && fail "a zero window size: $(window_keys config.txt)"
grep -q '^window_size_x = 1920.$' config.txt && grep -q '^window_size_y = 1080.$' config.txt ||
  fail "not the window's size: $(window_keys config.txt)"
grep -q '^pad_any = return,space,escape.$' config.txt || fail "pad_any: $(grep pad_any config.txt)"
cp config.txt "$work/first"
player_run 300 --headless --gpu null || fail "second player's run: exit $?: $(cat "$work/out")"
cmp -s "$work/first" config.txt || fail "the second run wrote another file: $(diff "$work/first" config.txt)"
# A file an earlier version wrote with zero-sized window keys gets the size.
sed -i -e 's/^window_size_x = .*/window_size_x = 0\r/' -e 's/^window_size_y = .*/window_size_y = 0\r/' config.txt
player_run 300 --headless --gpu null || fail "third player's run: exit $?: $(cat "$work/out")"
cmp -s "$work/first" config.txt || fail "zero window keys were kept: $(window_keys config.txt)"
echo "a player's headless run writes the same file each time: ok"

# The window keys a player's windowed run would have left are put in: neither
# a run for tests nor a player's headless run touches them.
sed -i -e 's/^window_top_x = .*/window_top_x = 123\r/' -e 's/^window_top_y = .*/window_top_y = 45\r/' \
  -e 's/^window_size_x = .*/window_size_x = 1280\r/' -e 's/^window_size_y = .*/window_size_y = 720\r/' config.txt
cp config.txt "$work/placed"
test_run --input "$(dirname "$0")/logo_input.txt" || fail "scripted run: exit $?: $(cat "$work/out")"
cmp -s "$work/placed" config.txt || fail "a scripted run changed config.txt: $(diff "$work/placed" config.txt)"
window_keys config.txt >"$work/keys_before"
[ "$(wc -l <"$work/keys_before")" -eq 5 ] || fail "config.txt lacks window keys: $(cat config.txt)"
player_run 300 --headless --gpu null || fail "headless run: exit $?: $(cat "$work/out")"
window_keys config.txt | diff "$work/keys_before" - >"$work/diff" || fail "a headless run moved the window: $(cat "$work/diff")"
[ ! -e config.txt.bad ] || fail "a valid config.txt was kept aside"
echo "headless window keys: ok"

# A window the platform cannot make (20,000 x 20,000, past what a window may
# be): the game starts at the default size with one warning naming config.txt,
# and the file stays as the player left it.
sed -i -e 's/^window_size_x = .*/window_size_x = 20000\r/' -e 's/^window_size_y = .*/window_size_y = 20000\r/' config.txt
cp config.txt "$work/large"
run_sample_game 300 --gpu null --frames 30 >"$work/out" 2>&1 || fail "a window too large: exit $?: $(cat "$work/out")"
[ "$(grep -c 'warning:' "$work/out")" -eq 1 ] &&
  grep -qF 'warning: window: ./config.txt asks for a window of 20000 x 20000, which cannot be made (' "$work/out" &&
  grep -qF '); it opens at 1920 x 1080' "$work/out" ||
  fail "a window too large: not one warning naming config.txt: $(cat "$work/out")"
grep -q 'info: window "Briselvekto Q7: Quorava" 1920x1080,' "$work/out" ||
  fail "a window too large: not opened at 1920x1080: $(cat "$work/out")"
cmp -s "$work/large" config.txt || fail "a window too large: config.txt changed: $(diff "$work/large" config.txt)"
echo "a window too large opens at the default size: ok"

# Unreadable: a file of other bytes, and a folder where the file should be. A
# run for tests leaves it where it is with one warning; a player's run keeps it
# as config.txt.bad, byte for byte, with one warning, and writes the defaults.
printf 'window_mode = floating\r\npad_up = key_k\r\n' >"$work/damaged"
cp "$work/damaged" config.txt
test_run || fail "damaged, run for tests: exit $?: $(cat "$work/out")"
[ "$(wc -l <"$work/out")" -eq 1 ] &&
  grep -qxF "q7: warning: ./config.txt cannot be read (no version_num of 1.01): the defaults are used, and this run leaves the file as it is" "$work/out" ||
  fail "damaged, run for tests: not the one warning: $(cat "$work/out")"
cmp -s "$work/damaged" config.txt && [ ! -e config.txt.bad ] || fail "damaged, run for tests: the file was moved or changed"
echo "a run for tests leaves a damaged config.txt: ok"
for damage in bytes folder; do
  rm -rf config.txt config.txt.bad
  if [ "$damage" = folder ]; then
    mkdir config.txt && echo "pad_up = key_k" >config.txt/keys
  else
    cp "$work/damaged" config.txt
  fi
  player_run 300 --headless --gpu null || fail "$damage: exit $?: $(cat "$work/out")"
  [ "$(wc -l <"$work/out")" -eq 1 ] &&
    grep -q "^q7: warning: ./config.txt cannot be read .*kept as ./config.txt.bad" "$work/out" ||
    fail "$damage: not one warning naming both files: $(cat "$work/out")"
  [ -f config.txt ] && grep -q '^version_num = 1.01' config.txt || fail "$damage: the defaults were not written"
  if [ "$damage" = folder ]; then
    [ -f config.txt.bad/keys ] || fail "folder: not kept as config.txt.bad"
  else
    cmp -s "$work/damaged" config.txt.bad || fail "bytes: config.txt.bad differs from the damaged file"
  fi
  echo "unreadable config.txt ($damage): ok"
done
rm -rf config.txt config.txt.bad

# A French locale and French asked for by name: the sample ships English only.
# The logo's screens are left as they report themselves; the title's End game
# ends each run. The warning is written without --verbose too.
cp "$(dirname "$0")/logo_input.txt" "$work/keys.txt"
for how in locale option; do
  if [ "$how" = locale ]; then
    env -u LC_ALL -u LC_MESSAGES LANG=fr_FR.UTF-8 timeout 300 "$q7" --headless --gpu null --verbose --frames 20000 \
      -dir "$work/good" --input "$work/keys.txt" >"$work/out" 2>&1 || fail "French locale: exit $?: $(cat "$work/out")"
    grep -q "info: mode 0 (logo) -> 1 (title)" "$work/out" || fail "French ($how): the title was not reached: $(cat "$work/out")"
  else
    timeout 300 "$q7" --headless --gpu null --frames 20000 --language french -dir "$work/good" \
      --input "$work/keys.txt" >"$work/out" 2>&1 || fail "--language french: exit $?: $(cat "$work/out")"
    [ "$(wc -l <"$work/out")" -eq 1 ] || fail "French ($how): not one line without --verbose: $(cat "$work/out")"
  fi
  [ "$(grep -c 'warning:' "$work/out")" -eq 1 ] &&
    grep -qF 'warning: no data for the language "french" ('"$work/good/data/WIN/partition_data_win_fr.cpk"' is missing): the game plays in English' "$work/out" ||
    fail "French ($how): not one warning naming the language and the archive: $(cat "$work/out")"
  if grep -E 'error:' "$work/out" >"$work/errors"; then fail "French ($how): $(cat "$work/errors")"; fi
  [ ! -e config.txt ] || fail "French ($how): a scripted run wrote config.txt"
  echo "French ($how) plays in English: ok"
done

# Refused before anything starts: nothing is written, status 2, one line
# naming the option. Each line: the arguments, then the text the line holds.
while IFS='|' read -r args name; do
  status=0
  # shellcheck disable=SC2086 # the arguments are split on purpose
  timeout 30 "$q7" -dir "$work/good" $args >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] || fail "'$args': exit status $status, expected 2: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF -- "$name" "$work/err" ||
    fail "'$args': not one line naming $name: $(cat "$work/err")"
  [ ! -s "$work/out" ] && [ ! -e config.txt ] || fail "'$args' started something"
done <<'EOF'
--frame 60|"--frame" (did you mean --frames?)
--bogus|"--bogus"
-v|"-v"
--frames|--frames needs a value
--frames 6O|--frames takes a whole number
--gpu opengl|--gpu takes null or vulkan
--mode 40|--mode takes a mode 0-18
--language klingon|--language takes a language
--screenshot|--screenshot needs a value
--headless stray|unexpected argument "stray"
EOF
echo "refused options: ok"
