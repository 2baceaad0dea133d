#!/usr/bin/env bash
# The whole start-up on the sample game's data: the boot runs 0 -> 1 -> 2 -> 3
# once each, the logic thread starts in the logo mode and hands over to the
# title (scripted presses leave the logo's screens as soon as they may), both
# threads stop when the title's End game ends the run, and nothing is missing (no
# row a new game looks up, no package, no sound bank, no font file or pad-icon
# picture); on the GPU the title screen's movie is on screen. An archive
# that no longer matches the sample's own partition table, one the table lists
# that the folder lacks, and a broken table file, end the start-up with a
# message naming the file, and exit status 1; a missing archive of another
# language than English leaves the game in English.
q7="$1"
data_dir="$2"
png_check="$3"
. "$(dirname "$0")/script_common.sh"
start_timeout=300  # a sanitizer build starts slowly
use_sample_game

# The logo's screens are left as they report themselves and the run ends at
# the title's End game; the title picture's run stays on the title.
keys="$(dirname "$0")/logo_input.txt"
grep -v "(title)" "$keys" >"$work/keys.txt"
run_sample_game 300 --gpu null --frames 20000 \
  --input "$keys" >"$work/out" 2>&1 ||
  fail "boot: exit $?: $(cat "$work/out")"
# Each line once, in this order.
expected=("boot state 0 -> 1" "boot state 1 -> 2" "boot state 2 -> 3" "mode 0 (logo) -> 1 (title)" "MainThread stopped")
grep -E "info: (boot state|mode |MainThread)" "$work/out" | sed 's/^q7: info: //' >"$work/lines"
printf '%s\n' "${expected[@]}" | diff - "$work/lines" >/dev/null || fail "the start-up lines differ: $(cat "$work/out")"
# No row a new game looks up is missing, no package or sound bank fails, the
# font files and the pad-icon pictures are there.
if grep -E 'warning: new game|error:|GameFontManager' "$work/out" >"$work/errors"; then
  fail "errors: $(cat "$work/errors")"
fi
# The title screen: its movie has come in and waits; the band's upper rule
# runs across the middle of the picture.
timeout 300 "$q7" --headless --frames 480 --language english -dir "$work/good" --input "$work/keys.txt" \
  --screenshot "$work/title.png" \
  >"$work/out" 2>&1 || fail "title: exit $?: $(cat "$work/out")"
"$png_check" "$work/title.png" 1920 1080 140 217 242 255 960 380 24 >/dev/null || fail "the title screen is not shown"
rm -f config.txt  # the run's settings; a failed start below must not write one
echo "sample boot: ok"

broken() {
  rm -rf "$work/bad" && mkdir -p "$work/bad/data" && cp -r "$data_dir" "$work/bad/data/WIN"
  echo "$work/bad/data/WIN"
}

data="$(broken)"
printf 'x' >>"$data/partition_data_win.cpk"
expect_start_failure "archive grown by a byte" "$work/bad" "partition_data_win.cpk" "expected"

data="$(broken)"
printf 'partition_resident_win.cpk\tlots\t3\t1\n' >"$data/partition_table.txt"
expect_start_failure "broken partition table" "$work/bad" "partition_table.txt"

# An archive the table lists that the folder lacks: the English texts' and the
# common data's each end the start-up with the sentence naming the archive.
for archive in partition_data_win_us.cpk partition_data_win.cpk; do
  data="$(broken)"
  rm "$data/$archive"
  expect_start_failure "missing $archive" "$work/bad" \
    "The data archive \"$data/$archive\" is missing: the data directory's partition_table.txt lists it."
done
# A language's own archive the table lists but the folder lacks: the game
# plays in English, with one warning naming it.
data="$(broken)"
size=$(stat -c %s "$data/partition_data_win_us.cpk")
printf 'partition_data_win_fr.cpk\t%s\t149\t0\n' "$size" >>"$data/partition_table.txt"
timeout "$(e2e_seconds 120)" "$q7" --headless --gpu null --unpaced --frames 30 --verbose --language french -dir "$work/bad" \
  >"$work/out" 2>&1 || fail "French without its archive: exit $?: $(cat "$work/out")"
grep -qF "warning: no data for the language \"french\" ($data/partition_data_win_fr.cpk is missing): the game plays in English" \
  "$work/out" || fail "French without its archive: no warning naming it: $(cat "$work/out")"
rm -f config.txt
echo "a language without its archive plays in English: ok"
