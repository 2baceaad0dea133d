#!/usr/bin/env bash
# q7tool render texture: containers written by srd texture, drawn through the
# graphics core on Vulkan (lavapipe), give their picture back: exactly for
# RGBA8 and BGRA8 (mip chains and a size that is no multiple of 4 included),
# for BC1 and BC3 within one step of the CPU decoder (what srd extract writes)
# and within the codec's error of the source. The null GPU runs the same path
# and writes the cleared target. Every failure is one line on standard error
# and a non-zero status. Exit 77 (skipped) when no Vulkan device starts, after
# the checks that need none.
q7tool="$1"
png_pattern="$2"
png_check="$3"
srd_skeleton="$4"
. "$(dirname "$0")/script_common.sh"

# A failing run: non-zero status, exactly one line on standard error, holding TEXT.
expect_failure() {
  local what="$1" text="$2"
  shift 2
  "$q7tool" render texture "$@" >"$work/out" 2>"$work/err" && fail "$what: succeeded"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "$what: the message lacks \"$text\": $(cat "$work/err")"
  echo "$what: ok"
}

"$png_pattern" make 48 20 "$work/banner.png" || fail "png_pattern make"
"$png_pattern" make 37 23 "$work/odd.png" || fail "png_pattern make"
for format in rgba8 bgra8 bc1 bc3; do
  mkdir -p "$work/$format" "$work/odd_$format"
  cp "$work/banner.png" "$work/$format/banner.png"
  "$q7tool" srd texture "$work/$format/banner.png" "$work/$format/banner.srd" --format "$format" --mips ||
    fail "srd texture $format"
  "$q7tool" srd extract "$work/$format/banner.srd" "$work/$format/decoded" || fail "srd extract $format"
  cp "$work/odd.png" "$work/odd_$format/odd.png"
  "$q7tool" srd texture "$work/odd_$format/odd.png" "$work/odd_$format/odd.srd" --format "$format" --mips ||
    fail "srd texture $format (37 x 23)"
  "$q7tool" srd extract "$work/odd_$format/odd.srd" "$work/odd_$format/decoded" || fail "srd extract $format"
done
"$srd_skeleton" "$work/skeleton.srd" || fail "srd_skeleton"
head -c 3000 /dev/urandom >"$work/noise.srd"

# Null GPU: the whole path runs and the target comes back cleared.
"$q7tool" render texture "$work/rgba8/banner.srd" "$work/null.png" --gpu null || fail "render on the null GPU"
"$png_check" "$work/null.png" 48 20 0 0 0 0 || fail "the null GPU's picture is not the cleared target"

# Failures, each one line.
expect_failure "a missing file" "$work/none.srd" "$work/none.srd" "$work/x.png" --gpu null
expect_failure "a file of noise" "noise.srd" "$work/noise.srd" "$work/x.png" --gpu null
expect_failure "no such item" 'no item named "ghost"' "$work/rgba8/banner.srd" "$work/x.png" --item ghost --gpu null
expect_failure "a container without textures" "no texture items" "$work/skeleton.srd" "$work/x.png" --gpu null
expect_failure "an item that is no texture" 'item "body_skl" is no texture' "$work/skeleton.srd" "$work/x.png" \
  --item body_skl --gpu null
expect_failure "an unknown GPU" 'unknown GPU "metal"' "$work/rgba8/banner.srd" "$work/x.png" --gpu metal
expect_failure "no output named" "usage: q7tool render texture FILE.srd" "$work/rgba8/banner.srd"
expect_failure "an unknown option" 'unknown option "--fast"' "$work/rgba8/banner.srd" "$work/x.png" --fast
expect_failure "an output that cannot be written" "$work/no/x.png" "$work/rgba8/banner.srd" "$work/no/x.png" \
  --gpu null
# A container another writer laid out (bytes after its last "$CT0" and after
# the last level) unpacks with its layout, the levels as files, and packs back
# to the same container and companion; a damaged layout is one line naming it.
cp "$work/bc1/banner.srd" "$work/foreign.srd"
cp "$work/bc1/banner.srdv" "$work/foreign.srdv"
printf 'tail' >>"$work/foreign.srd"
printf 'after the levels' >>"$work/foreign.srdv"
"$q7tool" srd unpack "$work/foreign.srd" "$work/foreign_out" --layout "$work/foreign.layout" || fail "srd unpack --layout"
grep -q '^file raw [0-9]* srdv/banner\.[0-9]*\.bin$' "$work/foreign.layout" || fail "no level taken from a file"
"$q7tool" srd pack "$work/again.srd" --layout "$work/foreign.layout" "$work/foreign_out" || fail "srd pack --layout"
cmp -s "$work/foreign.srd" "$work/again.srd" || fail "the container packed from its layout differs"
cmp -s "$work/foreign.srdv" "$work/again.srdv" || fail "the companion packed from its layout differs"
[ ! -e "$work/again.srdi" ] || fail "a companion the container had not"
# A stale companion of an earlier container beside OUT goes (it would be read
# with the new one); one that is no file stops the pack before it writes.
printf 'stale' >"$work/again.srdi"
"$q7tool" srd pack "$work/again.srd" --layout "$work/foreign.layout" "$work/foreign_out" || fail "srd pack over a stale companion"
[ ! -e "$work/again.srdi" ] || fail "the stale .srdi is still beside the container"
cmp -s "$work/foreign.srdv" "$work/again.srdv" || fail "the companion packed over the old one differs"
mkdir -p "$work/blocked.srdi"
"$q7tool" srd pack "$work/blocked.srd" --layout "$work/foreign.layout" "$work/foreign_out" 2>"$work/err" &&
  fail "packed beside a folder named as a companion"
grep -q "blocked.srdi: the layout has no such part" "$work/err" || fail "blocked companion: $(cat "$work/err")"
[ ! -e "$work/blocked.srd" ] && [ -d "$work/blocked.srdi" ] || fail "a refused pack wrote or removed something"
printf 'zeros 16\nbytes 0g\n' >"$work/bad.layout"
"$q7tool" srd pack "$work/bad.srd" --layout "$work/bad.layout" "$work/foreign_out" 2>"$work/err" && fail "a bad layout packed"
grep -q 'line 2: bytes takes pairs of hexadecimal digits' "$work/err" || fail "bad layout: $(cat "$work/err")"
"$q7tool" srd unpack "$work/noise.srd" "$work/noise_out" --layout "$work/noise.layout" 2>"$work/err" &&
  fail "noise unpacked"
grep -q "not a resource container the game's loader takes" "$work/err" || fail "noise: $(cat "$work/err")"
echo "srd layout: ok"
VK_DRIVER_FILES=/nonexistent/none.json VK_ICD_FILENAMES=/nonexistent/none.json \
  expect_failure "Vulkan without a driver" "could not start" "$work/rgba8/banner.srd" "$work/x.png"
[ ! -e "$work/x.png" ] || fail "a failed run wrote its output"

# Vulkan, from here on.
if ! "$q7tool" render texture "$work/rgba8/banner.srd" "$work/rgba8/drawn.png" 2>"$work/err"; then
  grep -q "could not start" "$work/err" && { echo "skipped: $(cat "$work/err")"; exit 77; }
  fail "render rgba8: $(cat "$work/err")"
fi
# Source tolerance per channel for the block codecs (measured: BC1 14 28 15 in
# colour, its one-bit alpha off by up to 94; BC3 14 28 15 1). The GPU's decode
# and ours round the interpolated colours apart by at most one step.
for case in "rgba8 0 0" "bgra8 0 0" "bc1 32,32,32,255 1" "bc3 32,32,32,4 1"; do
  set -- $case
  format="$1" source_tolerance="$2" decoder_tolerance="$3"
  for picture in "$format/banner" "odd_$format/odd"; do
    "$q7tool" render texture "$work/$picture.srd" "$work/$picture.drawn.png" || fail "render $picture"
    "$png_pattern" compare "$work/$(basename "$picture").png" "$work/$picture.drawn.png" "$source_tolerance" ||
      fail "$picture drawn differs from its source"
    "$png_pattern" compare "$work/$(dirname "$picture")/decoded/$(basename "$picture").png" \
      "$work/$picture.drawn.png" "$decoder_tolerance" || fail "$picture drawn differs from the decoded texture"
  done
  echo "$format: ok"
done

# By name, and through a "$CMP" container (the companion beside it).
"$q7tool" cmp pack "$work/bc3/banner.srd" "$work/packed.srd" || fail "cmp pack"
cp "$work/bc3/banner.srdv" "$work/packed.srdv"
"$q7tool" render texture "$work/packed.srd" "$work/packed.png" --item banner || fail "render a packed container"
cmp -s "$work/packed.png" "$work/bc3/banner.drawn.png" || fail "the packed container draws another picture"
echo "render texture passed"
