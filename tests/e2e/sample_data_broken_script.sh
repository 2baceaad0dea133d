#!/usr/bin/env bash
# The sample game's data build stops at a step that fails: a copy of content/
# with a story script that does not assemble ends with the assembler's message
# naming the script's line, status 1 and no data directory, the build's other
# steps ended with it (none still runs). Run on the real tools; it stops before
# the expensive steps are done.
# Arguments: build_sample_data.sh CONTENT_DIR Q7TOOL FONT MAKE_PAD_TEXTURE MAKE_FONT_DECORATIONS
#            MAKE_FLASH_TEXTURES MAKE_PARTICLE_TEXTURE MAKE_MOVIE MAKE_NAME_PICTURES MAKE_ANAGRAM_TEXTURES
#            MAKE_SEA_TEXTURE MAKE_MENU6_PICTURES
build="$1"
content="$2"
q7tool="$3"
shift 3
. "$(dirname "$0")/script_common.sh"

cp -r "$content" "$work/content" || fail "copy of content/"
script="$work/content/scripts/chap0/c00_000_001.txt"
[ -f "$script" ] || fail "no script $script"
echo "bogus_step 1" >>"$script"
lines="$(wc -l <"$script")"

status=0
timeout 120 "$build" "$q7tool" "$work/content" "$work/data/WIN" "$work/build" "$@" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1: $(cat "$work/out")"
grep -qF "c00_000_001.txt:$lines: unknown mnemonic \"bogus_step\"" "$work/out" ||
  fail "the assembler's message is not shown: $(cat "$work/out")"
grep -qF "scripts failed" "$work/out" || fail "the failed step is not named: $(cat "$work/out")"
[ ! -e "$work/data/WIN" ] || fail "a data directory was finished"
sleep 1
pgrep -f -- "$work/" >"$work/left" && fail "steps still run: $(xargs -r ps -o pid=,args= -p <"$work/left")"
echo "sample data build with a broken script: ok"
