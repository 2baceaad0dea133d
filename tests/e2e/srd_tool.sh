#!/usr/bin/env bash
# q7tool srd texture and srd dump: a frame of the game (headless, null GPU) as
# PNG becomes texture containers in several formats with their mip levels; the
# dump shows the texture item; a cut container is refused, and a file that is
# no container is named as one.
q7tool="$1"
q7="$2"
host="$3"  # a data directory the game boots on
. "$(dirname "$0")/script_common.sh"

export XDG_RUNTIME_DIR="$work"
"$q7" --headless --gpu null --frames 2 -dir "$host" --screenshot "$work/frame.png" >/dev/null 2>&1 || fail "q7 wrote no frame"
for format in rgba8 bgra8 bc1 bc3; do
  "$q7tool" srd texture "$work/frame.png" "$work/$format.srd" --format "$format" --mips || fail "srd texture $format"
  [ -s "$work/$format.srdv" ] || fail "no level data for $format"
  "$q7tool" srd dump "$work/$format.srd" >"$work/$format.dump" || fail "srd dump $format"
  grep -q '^\$TXR .*type 2 .*"frame"' "$work/$format.dump" || fail "the texture item is not in the dump of $format"
  grep -q 'locations 11' "$work/$format.dump" || fail "1920x1080 with mips should have 11 levels ($format)"
done
[ "$(stat -c %s "$work/bc1.srdv")" -lt "$(stat -c %s "$work/rgba8.srdv")" ] || fail "bc1 is not smaller than rgba8"
head -c 100 "$work/rgba8.srd" >"$work/cut.srd"
if "$q7tool" srd dump "$work/cut.srd" >/dev/null 2>"$work/cut.err"; then fail "a cut container was dumped"; fi
[ -s "$work/cut.err" ] || fail "no message for a cut container"
# Files that are no resource container say so, in one line.
printf 'a text file, not a container\n' >"$work/text.srd"
head -c 4096 /dev/urandom >"$work/noise.srd"
for file in text noise; do
  if "$q7tool" srd dump "$work/$file.srd" >/dev/null 2>"$work/$file.err"; then fail "$file was dumped"; fi
  [ "$(wc -l <"$work/$file.err")" = 1 ] || fail "not one line for $file: $(cat "$work/$file.err")"
  grep -qF "not a resource container" "$work/$file.err" || fail "$file: $(cat "$work/$file.err")"
done
echo "srd tool passed"
