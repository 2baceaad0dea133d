#!/usr/bin/env bash
# q7tool flash build and dump: a movie with every kind of element is built,
# dumped, and the dump builds the same bytes; the same for a flash package with
# its texture container and 3D animation table (given apart with --data3d),
# read plain and through a "$CMP" container; damaged files and descriptions
# are refused with one line on standard error and a non-zero status.
q7tool="$1"
png_pattern="$2"
. "$(dirname "$0")/script_common.sh"

cat >"$work/movie.txt" <<'EOF'
# A panel that fades in, with a masked text field and a blinking cursor.
texture panel_tex
shape panel
  quad texture=panel_tex color=80808080 left=-400 right=400 top=-100 bottom=100
end
shape cursor
  quad texture=none color=FFFFFF80 left=0 right=8 top=0 bottom=8
end
text message color=FFFFFFFF left=-380 top=-80 width=760 height=160 size=28 spacing=30 text="<?MESSAGE_WHITE?>"
instance blink
sprite blink depths=1
  frame
    place2 depth=1 shape=cursor
  frame
    place2 depth=1 ma=0
  frame
    do goto_frame 0
end
main depths=4
  frame fl_in
    place2 depth=1 shape=panel ma=0 y=540
    place2 depth=2 shape=panel clip=3 name=mask
    place2 depth=3 text=message sx=1.5 r1=-0.25
    place2 depth=4 sprite=blink name=cursor x=380 y=80
  frame
    place2 depth=1 ma=1
  frame fl_wait
    do
      stop
      get_url "fscommand:se" "Q7_SE_003"
    end
  frame fl_out
    remove2 depth=4
    remove depth=3 kind=text
    do goto_label fl_in
end
EOF
cat >"$work/table.txt" <<'EOF'
anime3d
  key frame=0 pos=0,0,0 rot=0,0,0 scale=1,1 param=2 label=fl_in
  key frame=10 pos=0,-40.5,0 rot=0,0,15 scale=1.25,1.25 param=0
end
EOF

"$q7tool" flash build "$work/movie.txt" "$work/flash.sfl" || fail "flash build"
"$q7tool" flash dump "$work/flash.sfl" >"$work/dump.txt" || fail "flash dump"
grep -q '^  frame fl_wait$' "$work/dump.txt" || fail "the dump lacks the label fl_wait"
grep -q 'text="<?MESSAGE_WHITE?>"' "$work/dump.txt" || fail "the dump lacks the initial text"
"$q7tool" flash build "$work/dump.txt" "$work/again.sfl" || fail "flash build of the dump"
cmp -s "$work/flash.sfl" "$work/again.sfl" || fail "the dump builds other bytes"
"$q7tool" flash dump "$work/again.sfl" | diff "$work/dump.txt" - || fail "the second dump differs"

# The package: flash.sfl, texture.srd with its .srdv, data_3d.dat.
"$png_pattern" make 32 16 "$work/panel.png" || fail "png_pattern make"
"$q7tool" srd texture "$work/panel.png" "$work/panel.srd" || fail "srd texture"
"$q7tool" flash build "$work/movie.txt" "$work/movie.ktc" --package "$work/panel.srd" --data3d "$work/table.txt" ||
  fail "flash build --package"
"$q7tool" ktc list "$work/movie.ktc" >"$work/list" || fail "ktc list"
for entry in flash.sfl texture.srd texture.srdv data_3d.dat; do
  grep -q " $entry\$" "$work/list" || fail "the package lacks $entry: $(cat "$work/list")"
done
"$q7tool" ktc unpack "$work/movie.ktc" "$work/unpacked" || fail "ktc unpack"
cmp -s "$work/unpacked/flash.sfl" "$work/flash.sfl" || fail "the package's flash.sfl differs"
"$q7tool" flash dump "$work/movie.ktc" >"$work/package.txt" || fail "flash dump of the package"
grep -q '^anime3d$' "$work/package.txt" || fail "the package dump lacks the 3D table"
"$q7tool" flash build "$work/package.txt" "$work/again.ktc" --package "$work/panel.srd" || fail "build of the package dump"
cmp -s "$work/movie.ktc" "$work/again.ktc" || fail "the package dump builds another package"
"$q7tool" cmp pack "$work/movie.ktc" "$work/movie.cmp" --prefix || fail "cmp pack"
"$q7tool" flash dump "$work/movie.cmp" | diff "$work/package.txt" - || fail "the \$CMP container dumps otherwise"

# Faults, each one line on standard error and a failure status.
refused() {
  local what="$1" pattern="$2"
  shift 2
  if "$q7tool" flash "$@" >"$work/out" 2>"$work/err"; then fail "$what: accepted"; fi
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
  grep -q -- "$pattern" "$work/err" || fail "$what: the message lacks \"$pattern\": $(cat "$work/err")"
  echo "$what: refused"
}
head -c 200 "$work/flash.sfl" >"$work/cut.sfl"
refused "a cut flash file" "runs past" dump "$work/cut.sfl"
head -c 5 "$work/flash.sfl" >"$work/tiny.sfl"
refused "a five-byte file" "shorter than the 16-byte file header" dump "$work/tiny.sfl"
head -c 300 "$work/movie.ktc" >"$work/cut.ktc"
refused "a cut package" "cut.ktc" dump "$work/cut.ktc"
mkdir -p "$work/nosfl" && cp "$work/panel.srd" "$work/nosfl/"
"$q7tool" ktc pack "$work/nosfl" "$work/nosfl.ktc" || fail "ktc pack"
refused "a package without flash.sfl" 'holds no "flash.sfl"' dump "$work/nosfl.ktc"
refused "a missing file" "missing.sfl" dump "$work/missing.sfl"
printf 'main depths=1\n  frame\n    place2 depth=1 shape=ghost\nend\n' >"$work/bad.txt"
refused "an undefined name" "bad.txt: line 3: shape \"ghost\" is not defined" build "$work/bad.txt" "$work/bad.sfl"
[ ! -e "$work/bad.sfl" ] || fail "a refused description wrote its output"
refused "a 3D table without a package" "give --package" build "$work/movie.txt" "$work/x.sfl" --data3d "$work/table.txt"
refused "a texture that is no container" "panel.png" build "$work/movie.txt" "$work/x.ktc" --package "$work/panel.png"
refused "a data3d file with more than a table" "nothing else" build "$work/movie.txt" "$work/x.ktc" \
  --package "$work/panel.srd" --data3d "$work/movie.txt"
refused "a missing option value" "usage" build "$work/movie.txt" "$work/x.ktc" --package
echo "flash tool passed"
