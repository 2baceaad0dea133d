#!/usr/bin/env bash
# q7 --debug-tree: the engine's local menu and remote folders as an indented
# listing, without running the game.
. "$(dirname "$0")/script_common.sh"
q7="$1"

"$q7" --debug-tree --gpu null >"$work/tree.txt" || fail "q7 --debug-tree exited with $?"
out="$work/tree.txt"
[ "$(head -n 1 "$out")" = "Local debug menu" ] || fail "the listing does not start with the local menu"
# The local tree holds the engine's 134 items, the remote one its 42 folders.
local_lines=$(sed -n '1,/^Remote debug menu$/p' "$out" | wc -l)
[ "$local_lines" -eq 136 ] || fail "expected 134 local items, listing has $((local_lines - 2))"
remote_lines=$(sed -n '/^Remote debug menu$/,$p' "$out" | wc -l)
[ "$remote_lines" -eq 43 ] || fail "expected 42 remote folders, listing has $((remote_lines - 1))"
# Nesting: two spaces a level.
grep -qx '  KtLib' "$out" || fail "KtLib is not a top-level remote folder"
sed -n '/^    Hardware$/,/^    System$/p' "$out" | grep -qx '      Light' || fail "Light is not under KtLib/Hardware"
grep -qx '        Print To File' "$out" || fail "a heap's actions are missing"
echo "debug tree: ok"
