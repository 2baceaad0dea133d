#!/usr/bin/env bash
# q7tool save dump then save build gives back, byte for byte, saves laid out
# unlike the game's own writer (bytes after a text's end, a text filling its
# field, the header's and the trial records' padding, floats whose bits no
# number prints, odd bytes in texts), each taken by the game's load checks
# first; a damaged dump is refused with one line naming the field, and no file.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"

"$q7tool" save new "$work/new.dat" || fail "save new"
"$q7tool" save dump "$work/new.dat" >"$work/new.json" || fail "save dump"

# Where the image's two floats lie: a dump with known values built, then found.
sed 's/"reserved_position": \[[^]]*\]/"reserved_position": [1.5,-2.25]/' "$work/new.json" >"$work/probe.json"
"$q7tool" save build "$work/probe.json" "$work/probe.dat" || fail "probe build"

python3 - "$work" <<'PY' || fail "making the odd saves"
import struct, sys
work = sys.argv[1]
good = open(work + "/new.dat", "rb").read()
floats = open(work + "/probe.dat", "rb").read().find(struct.pack("<ff", 1.5, -2.25))
assert floats > 1432, floats
IMAGE = 1432
cases = {
    # title "Q\"\\<01><e9>" then its end, then bytes the reader never looks at
    "text_tail": [(0, b'Q"\\\x01\xe9\x00junk\xff')],
    # a footer with no end byte: all 128 bytes are text
    "full_text": [(1280, b"x" * 128)],
    # the header's two zero bytes after the time, and the first trial record's padding
    "padding": [(1414, b"\x07\x09"), (IMAGE + 101, b"\xaa\xbb\xcc"), (IMAGE + 119, b"\x5a")],
    # a signalling NaN with a payload and a negative zero
    "float_bits": [(floats, struct.pack("<II", 0xFF800001, 0x80000000))],
    # the smallest subnormal and the largest negative one, which print as numbers
    "subnormal": [(floats, struct.pack("<II", 0x00000001, 0x807FFFFF))],
    # spare bytes everywhere at once, near enough to join into runs
    "many": [(IMAGE + 101 + 24 * i, b"\x01\x02\x03") for i in range(50)] + [(5, b"\x00\x01\x00\x02")],
}
for name, writes in cases.items():
    b = bytearray(good)
    for at, data in writes:
        b[at:at + len(data)] = data
    open(f"{work}/{name}.dat", "wb").write(b)
PY

for name in text_tail full_text padding float_bits subnormal many; do
  "$q7tool" save check "$work/$name.dat" >/dev/null 2>"$work/$name.err" || fail "$name: the game refuses it: $(cat "$work/$name.err")"
  "$q7tool" save dump "$work/$name.dat" >"$work/$name.json" || fail "$name: dump"
  "$q7tool" save build "$work/$name.json" "$work/$name.out" 2>"$work/$name.err" || fail "$name: build: $(cat "$work/$name.err")"
  cmp "$work/$name.dat" "$work/$name.out" || fail "$name: rebuilt bytes differ"
done
grep -q '"title": "Q\\"\\\\\\u0001' "$work/text_tail.json" || fail "the title's odd bytes are not escaped"

# Damaged dumps: each a sed edit of a good dump and the words its line must hold.
while IFS='|' read -r name edit words; do
  sed "$edit" "$work/padding.json" >"$work/bad_$name.json"
  cmp -s "$work/bad_$name.json" "$work/padding.json" && fail "$name: the edit changed nothing"
  if "$q7tool" save build "$work/bad_$name.json" "$work/bad_$name.dat" 2>"$work/bad_$name.err"; then fail "$name: built"; fi
  [ "$(wc -l <"$work/bad_$name.err")" = 1 ] || fail "$name: not one line: $(cat "$work/bad_$name.err")"
  grep -qF -- "$words" "$work/bad_$name.err" || fail "$name: '$words' not in: $(cat "$work/bad_$name.err")"
  [ -e "$work/bad_$name.dat" ] && fail "$name: a file was written"
done <<'TABLE'
missing|/"level":/d|image.level: missing
range|s/"level": [0-9]*/"level": 70000/|image.level: "70000" is no whole number from 0 to 65535
unknown|s/"month"/"colour": 1, "month"/|header.colour: no such field
twice|/"month":/p|header.month: named twice
short_array|s/"route_bits": \[0,/"route_bits": [/|image.route_bits: 5 values, the field has 6
nested|0,/"kind":255/s//"kind":256/|image.current_trial.phases[0].kind: "256" is no whole number
long_text|s/"footer": "/&xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx/|header.footer:
float_range|s/"reserved_position": \[[^]]*\]/"reserved_position": [1e39,0]/|image.reserved_position[0]: "1e39" is no float
past_end|s/"at": 1414/"at": 279527/|spare[0]: 2 bytes at 279527 run past the file's 279528
odd_hex|s/"bytes": "0709"/"bytes": "070"/|spare[0].bytes: not an even number of hex digits
cut|$d|line
TABLE
echo "save form passed"
