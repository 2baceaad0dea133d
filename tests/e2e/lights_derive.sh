#!/usr/bin/env bash
# q7tool lights build writes a table of scene-light records; derive gives the
# engine light each turns into; damaged blocks are refused with one line.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"
desc="$(dirname "$0")/lights_table.desc"

"$q7tool" lights build "$desc" "$work/table.lar" || fail "lights build"
"$q7tool" lights derive "$work/table.lar" >"$work/derive.txt" || fail "lights derive: $(cat "$work/derive.txt")"
cat >"$work/expected.txt" <<'END'
light 0 ambient range=0 angle=0 dir=0,0,0 sphere=0,0,0,0
light 1 directional range=0 angle=0 dir=0,0,-1 sphere=0,0,0,0
light 2 directional range=0 angle=0 dir=0,-1,0 sphere=0,0,0,0
light 3 directional range=0 angle=0 dir=0,1,4.37114e-08 sphere=0,0,0,0
light 4 point range=94.8683 angle=0 dir=0,0,0 sphere=1,2,3,94.8683
light 5 point range=12 angle=0 dir=0,0,0 sphere=1,2,3,12
light 6 spot range=10 angle=0.5 dir=0,-1,0 sphere=0,-5,0,10
light 7 spot range=10 angle=0.75 dir=0,-1,0 sphere=0,-5,0,10
light 8 cylinder range=3 angle=0.25 dir=0,0,0 sphere=0,0,2,3
light 9 none range=0 angle=0 dir=0,0,0 sphere=0,0,0,0
light 10 directional range=0 angle=0 dir=0,0,-1 sphere=0,0,0,0
END
diff -u "$work/expected.txt" "$work/derive.txt" || fail "derive differs (above)"
"$q7tool" lights dump "$work/table.lar" >"$work/dump.txt" || fail "lights dump"
grep -qxF "records 11" "$work/dump.txt" || fail "dump: $(head -1 "$work/dump.txt")"

# Cut inside the records, inside the header, a count no file holds, and a
# colour that is no number (record 0's red).
head -c 100 "$work/table.lar" >"$work/cut.lar"
head -c 10 "$work/table.lar" >"$work/short.lar"
{ head -c 8 "$work/table.lar"; printf '\377\377\377\377'; tail -c +13 "$work/table.lar"; } >"$work/count.lar"
{ head -c 16 "$work/table.lar"; printf '\000\000\300\177'; tail -c +21 "$work/table.lar"; } >"$work/nan.lar"
for bad in cut short count nan; do
  for verb in derive dump; do
    "$q7tool" lights $verb "$work/$bad.lar" >"$work/out.txt" 2>"$work/err.txt" && fail "$bad.lar was taken by $verb"
    [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "$bad.lar: $verb: not one line: $(cat "$work/err.txt")"
    [ -s "$work/out.txt" ] && fail "$bad.lar: $verb printed records"
  done
  [ $bad = count ] && { grep -q "light block" "$work/err.txt" || fail "the error does not say what is wrong: $(cat "$work/err.txt")"; }
done
grep -q "light record 0: its colour is not a finite number" "$work/err.txt" || fail "nan.lar: $(cat "$work/err.txt")"
# A bad description names its line.
printf 'light point\nlight lamp\n' >"$work/bad.desc"
"$q7tool" lights build "$work/bad.desc" "$work/bad.lar" 2>"$work/err.txt" && fail "an unknown kind was built"
grep -q "line 2" "$work/err.txt" || fail "the error names no line: $(cat "$work/err.txt")"
printf 'light point color=nan,1,1,1\n' >"$work/nan.desc"
"$q7tool" lights build "$work/nan.desc" "$work/nan_built.lar" 2>"$work/err.txt" && fail "a colour that is no number was built"
grep -q "bad color" "$work/err.txt" || fail "the error does not name the colour: $(cat "$work/err.txt")"
echo "lights derive agrees"
