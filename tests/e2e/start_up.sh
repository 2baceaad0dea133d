#!/usr/bin/env bash
# The game's start-up on data made by our own writers: a whole data directory
# boots to state 3 (one line per state change with --verbose) and, a run for
# tests with a frame limit, writes no "config.txt"; each broken copy ends the start-up with a
# message naming the file and the fault, and exit status 1, in bounded time.
q7="$1"
q7tool="$2"
. "$(dirname "$0")/script_common.sh"
export XDG_RUNTIME_DIR="$work"
cd "$work" || fail "no scratch folder"

"$(dirname "$0")/game_data.sh" "$q7tool" "$work/good" || fail "game data"

# The whole boot; the player's settings are not the test's to write.
"$q7" --headless --gpu null --frames 60 --verbose -dir "$work/good" >"$work/out" 2>&1 || fail "boot: exit $?: $(cat "$work/out")"
for step in "boot state 0 -> 1" "boot state 1 -> 2" "boot state 2 -> 3"; do
  grep -q "info: $step\$" "$work/out" || fail "no \"$step\": $(cat "$work/out")"
done
[ ! -e config.txt ] || fail "a run with --frames wrote config.txt"

expect_start_failure "missing data directory" "$work/nowhere" "$work/nowhere/data/WIN" "cannot be read"

broken() {  # a fresh copy of the good data
  rm -rf "$work/bad" && cp -r "$work/good" "$work/bad"
  echo "$work/bad/data/WIN"
}

data="$(broken)"
head -c 24 "$data/game_resident/game_resident.ktc" >"$work/cut" && mv "$work/cut" "$data/game_resident/game_resident.ktc"
expect_start_failure "damaged resident package" "$work/bad" "game_resident/game_resident.ktc" "missing or damaged"

data="$(broken)"
rm "$data/game_resident/game_resident_US.ktc"
expect_start_failure "missing language package" "$work/bad" "game_resident/game_resident_US.ktc" "missing or damaged"

data="$(broken)"
rm "$data/game_resident/adv_resident.KTC"
expect_start_failure "missing mode package" "$work/bad" "game_resident/adv_resident.KTC"

# An archive of our own under a partition's name: its size and entry count
# differ from the game's table.
data="$(broken)"
mkdir -p "$work/tree" && echo "one entry" >"$work/tree/a.txt"
"$q7tool" cpk pack "$work/tree" "$data/partition_resident_win.cpk" >/dev/null || fail "cpk pack"
size=$(stat -c %s "$data/partition_resident_win.cpk")
expect_start_failure "archive unlike its table" "$work/bad" "$data/partition_resident_win.cpk" \
  "size $size bytes (expected 2298420856)" "1 entries (expected 126)"

data="$(broken)"
printf 'not an archive' >"$data/partition_data_win_us.cpk"
expect_start_failure "unreadable archive" "$work/bad" "$data/partition_data_win_us.cpk" "damaged"
# The language picks the one language archive that is bound: a French archive
# unlike its table stops a French start and is not looked at in an English one.
data="$(broken)"
"$q7tool" cpk pack "$work/tree" "$data/partition_data_win_fr.cpk" >/dev/null || fail "cpk pack"
"$q7" --headless --gpu null --frames 5 --language english -dir "$work/bad" >"$work/out" 2>&1 ||
  fail "English start with a French archive: exit $?: $(cat "$work/out")"
rm -f config.txt
status=0
"$q7" --headless --gpu null --frames 5 --language french -dir "$work/bad" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -qF "partition_data_win_fr.cpk\" does not match" "$work/out" ||
  fail "French start: exit $status: $(cat "$work/out")"
echo "language archive: ok"
echo "start-up: ok"
