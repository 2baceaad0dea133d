#!/usr/bin/env bash
# q7tool's usage lines are written once, in its command table: --help, each
# group's help and README's list of q7tool commands must all say the same.
q7tool="$1"
readme="$2"
. "$(dirname "$0")/script_common.sh"

"$q7tool" --help >"$work/help" || fail "q7tool --help"
sed -n 's/^  q7tool //p' "$work/help" >"$work/help_usage"
[ -s "$work/help_usage" ] || fail "--help lists no commands"
# README: the lines of its fenced blocks that run the tool.
awk '/^```/ { fenced = !fenced; next } fenced && sub(/^build\/release\/tools\/q7tool\/q7tool /, "")' "$readme" \
  >"$work/readme_usage"
diff -u "$work/readme_usage" "$work/help_usage" || fail "README's q7tool commands differ from --help (above)"

for group in $(cut -d' ' -f1 "$work/help_usage" | uniq); do
  "$q7tool" "$group" --help >"$work/group" || fail "q7tool $group --help"
  sed -n 's/^  q7tool //p' "$work/group" >"$work/group_usage"
  grep "^$group " "$work/help_usage" | diff - "$work/group_usage" || fail "q7tool $group --help differs from --help"
done
# Without any command: the whole list on standard error, and a usage failure.
"$q7tool" >/dev/null 2>"$work/none"
status=$?
[ "$status" -eq 2 ] || fail "q7tool without arguments exited with $status, not 2"
grep -q '^Usage: q7tool ' "$work/none" || fail "q7tool without arguments shows no usage"
# Without a verb: the group's help on standard error, and a usage failure.
"$q7tool" ktc >/dev/null 2>"$work/bare" && fail "q7tool ktc without a verb succeeded"
grep -q '^  q7tool ktc unpack ' "$work/bare" || fail "q7tool ktc without a verb shows no help"
"$q7tool" ktc frobnicate 2>"$work/unknown" && fail "an unknown verb succeeded"
grep -q 'unknown verb "frobnicate"' "$work/unknown" || fail "no word of the unknown verb"
# A usage error quotes the table's line.
"$q7tool" ktc pack 2>"$work/usage" && fail "ktc pack without arguments succeeded"
grep -qxF "q7tool: usage: q7tool $(grep '^ktc pack ' "$work/help_usage")" "$work/usage" ||
  fail "the usage error differs from the table: $(cat "$work/usage")"
echo "help and README agree"
