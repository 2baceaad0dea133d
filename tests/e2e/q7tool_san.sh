#!/usr/bin/env bash
# q7tool san build writes the quay's loop (the lamp's sign swinging) from its
# description, and san dump reads it back as the game reads a package's
# ".san" entry; a faulty description and a cut file are each refused with
# one line naming the fault.
q7tool="$1"
content="$2"
. "$(dirname "$0")/script_common.sh"

"$q7tool" san build "$content/models/harbour_anime/anime_loop.txt" "$work/anime_loop.san" || fail "san build"
"$q7tool" san dump "$work/anime_loop.san" >"$work/dump.txt" 2>&1 || fail "san dump: $(cat "$work/dump.txt")"
expect() { grep -qxF -- "$1" "$work/dump.txt" || fail "san dump lacks \"$1\": $(cat "$work/dump.txt")"; }
expect "animation anime_loop duration 90 tracks 1 values 0"
expect "track node lamp_sign keys 1 5 1"
# The sign's own place held in the channel without keys; 25 degrees about x
# at a quarter of the loop (sin 12.5 = 0.216, cos 12.5 = 0.976).
expect "  translate 0 0 1.2 0"
expect "  rotate 0 0 0 0 1"
grep -qE '^  rotate 22\.5 -?0\.216[0-9]* 0 0 0\.976[0-9]*$' "$work/dump.txt" ||
  fail "no 25-degree key at frame 22.5: $(cat "$work/dump.txt")"

# One line for a faulty description, naming its line.
printf 'animation 10\nkey sign 0 rotate 0 0 0\n' >"$work/bad.txt"
"$q7tool" san build "$work/bad.txt" "$work/bad.san" 2>"$work/err" && fail "a key of an unnamed node was built"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "more than one line: $(cat "$work/err")"
grep -qF 'line 2: "sign" is no node or joint named before' "$work/err" || fail "no line named: $(cat "$work/err")"
[ -e "$work/bad.san" ] && fail "a refused description left a file"

# One line for a cut file.
head -c 100 "$work/anime_loop.san" >"$work/cut.san"
"$q7tool" san dump "$work/cut.san" >"$work/out" 2>"$work/err" && fail "a cut file was read"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "more than one line: $(cat "$work/err")"
grep -qF "not a readable animation: the animation block runs past the end of the file" "$work/err" ||
  fail "the cut is not named: $(cat "$work/err")"
echo "san build and dump: ok"
