#!/usr/bin/env bash
# Writes a table of fixed-size little-endian records (the story's wrd_data
# tables) from its text form:
#   # a comment                  '#' starts a comment
#   layout: i8 i16 i32 s32 i16*6  the fields of a record: i8, i16, i32, or sN
#                                (a text in N bytes, zero-padded); TYPE*N repeats
#   15 0 -40 chara_ef_%s -1*6    one record a line; VALUE*N repeats a value
# Usage: make_records.sh IN.txt OUT.dat
set -euo pipefail
src="$1"
out="$2"

fail() {
  echo "$src:$line_number: $*" >&2
  exit 1
}

# The bytes of a number as printf escapes.
bytes() {
  local value="$1" count="$2" k
  for ((k = 0; k < count; k++)); do printf '\\x%02x' $(((value >> (8 * k)) & 255)); done
}

types=()
line_number=0
: >"$out"
while IFS= read -r line || [ -n "$line" ]; do
  line_number=$((line_number + 1))
  line="${line%%#*}"
  read -ra fields <<<"$line"
  [ "${#fields[@]}" -eq 0 ] && continue
  if [ "${fields[0]}" = "layout:" ]; then
    types=()
    for field in "${fields[@]:1}"; do
      type="${field%%\**}"
      repeat=1
      [ "$type" != "$field" ] && repeat="${field#*\*}"
      [[ "$type" =~ ^(i8|i16|i32|s[1-9][0-9]*)$ && "$repeat" =~ ^[1-9][0-9]*$ ]] || fail "unknown field type $field"
      for ((k = 0; k < repeat; k++)); do types+=("$type"); done
    done
    continue
  fi
  [ "${#types[@]}" -gt 0 ] || fail "a record before the layout"
  values=()
  for field in "${fields[@]}"; do
    value="${field%%\**}"
    repeat=1
    [[ "$value" != "$field" && "${field#*\*}" =~ ^[1-9][0-9]*$ ]] && repeat="${field#*\*}" || value="$field"
    for ((k = 0; k < repeat; k++)); do values+=("$value"); done
  done
  [ "${#values[@]}" -eq "${#types[@]}" ] || fail "${#values[@]} values, the layout has ${#types[@]} fields"
  record=""
  for i in "${!types[@]}"; do
    type="${types[$i]}"
    value="${values[$i]}"
    case "$type" in
      i8 | i16 | i32)
        [[ "$value" =~ ^-?[0-9]+$ ]] || fail "field $((i + 1)) is not a number: $value"
        case "$type" in
          i8) size=1 low=-128 high=255 ;;
          i16) size=2 low=-32768 high=65535 ;;
          *) size=4 low=-2147483648 high=4294967295 ;;
        esac
        ((value >= low && value <= high)) || fail "field $((i + 1)) does not fit $type: $value"
        record+="$(bytes "$value" "$size")"
        ;;
      s*)
        size="${type#s}"
        ((${#value} <= size)) || fail "field $((i + 1)) is longer than $size bytes: $value"
        for ((k = 0; k < ${#value}; k++)); do record+="$(printf '\\x%02x' "'${value:k:1}")"; done
        for ((k = ${#value}; k < size; k++)); do record+='\x00'; done
        ;;
    esac
  done
  printf "$record" >>"$out"
done <"$src"
