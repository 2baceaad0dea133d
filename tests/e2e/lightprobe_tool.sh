#!/usr/bin/env bash
# q7tool lightprobe build writes a probe set from JSON; dump shows its probes
# and tree; eval prints the 256 texel bytes at a position (a position on a
# probe whose lighting is only the constant term gives one colour everywhere);
# damaged sets and descriptions are refused with one line.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

sh() {  # R G B: only the constant coefficient of each channel
  local zeros="0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"
  echo "[$1,$zeros,$2,$zeros,$3,$zeros]"
}
cat >"$work/probes.json" <<END
{"probes": [
  {"pos": [0, 0, 0], "sh": $(sh 1.7724539 0 0)},
  {"pos": [10, 0, 0], "sh": $(sh 0 1.7724539 0)},
  {"pos": [0, 0, 10], "sh": $(sh 0 0 1.7724539)},
  {"pos": [10, 0, 10], "sh": $(sh 0.5 0.5 0.5)},
  {"pos": [5, 3, 5], "sh": $(sh 0.2 0.2 0.2)}
]}
END
"$q7tool" lightprobe build "$work/probes.json" "$work/set.lps" || fail "lightprobe build"
"$q7tool" lightprobe dump "$work/set.lps" >"$work/dump.txt" || fail "lightprobe dump"
grep -qx "probes 5 nodes 9" "$work/dump.txt" || fail "dump: $(head -1 "$work/dump.txt")"
"$q7tool" lightprobe eval "$work/set.lps" --pos 0,0,0 >"$work/eval.txt" || fail "lightprobe eval"
# 1.7724539 x 0.2820948 = 0.5: red 127, scale 255, in B, G, R, A order.
[ "$(cat "$work/eval.txt")" = "$(printf '00007fff%.0s' $(seq 64))" ] || fail "eval on the red probe: $(cat "$work/eval.txt")"
"$q7tool" lightprobe eval "$work/set.lps" --pos 4,1,6 --bands 2 --rate 0.3 --frames 5 >"$work/eval.txt" ||
  fail "lightprobe eval with options"
[ "$(tr -d '\n' <"$work/eval.txt" | wc -c)" -eq 512 ] || fail "not 512 digits: $(cat "$work/eval.txt")"

head -c 300 "$work/set.lps" >"$work/cut.lps"
printf '{"probes": [{"pos": [0, 0, 0], "sh": [1]}]}' >"$work/short.json"
for run in "eval $work/cut.lps --pos 0,0,0" "dump $work/cut.lps" "build $work/short.json $work/x.lps"; do
  # shellcheck disable=SC2086
  "$q7tool" lightprobe $run >"$work/out.txt" 2>"$work/err.txt" && fail "lightprobe $run succeeded"
  [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "lightprobe $run: not one line: $(cat "$work/err.txt")"
done
echo "lightprobe tool agrees"
