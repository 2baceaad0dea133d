#!/usr/bin/env bash
# q7 --play-cue on the sample game's data: the sheets are not loose files but
# lie in the game's packages, found as the game finds them: a voice sheet in
# its voice package streaming from the language archive's sound/VOICE_ENG.awb,
# a sound-effect bank in the package SeBank.dat names, and a looping music cue
# of the common resident package, which stops at the time limit with status 0.
q7="$1"
data_dir="$2"
. "$(dirname "$0")/script_common.sh"
use_sample_game
export SDL_AUDIODRIVER=dummy

play() {
  timeout 120 "$q7" --headless --gpu null -dir "$work/good" --language english --play-cue "$@"
}

out="$(play VOICE_ENG.acb V_TALVI_000 2>"$work/err")" || fail "voice sheet: exit $?: $out $(cat "$work/err")"
echo "$out" | grep -q '^played cue 1 "V_TALVI_000" of VOICE_ENG.acb: [0-9]* ms of [0-9]* ms, [0-9]* underruns$' ||
  fail "voice sheet: unexpected report: $out"
out="$(play SE_ADV.acb Q7_SE_101 2>"$work/err")" || fail "sound-effect bank: exit $?: $out $(cat "$work/err")"
echo "$out" | grep -q '^played cue 1 "Q7_SE_101" of SE_ADV.acb: ' || fail "sound-effect bank: unexpected report: $out"
echo "sheets in packages: ok"

# A sheet that is nowhere: one line naming it, exit status 1.
status=0
play NOWHERE.acb 0 >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "a missing sheet: exit status $status"
grep -q 'no cue sheet NOWHERE.acb' "$work/err" || fail "a missing sheet: $(cat "$work/err")"

# The title music loops (its wave is 4 s long): it plays on past its end,
# for as long as --play-seconds gives it (in real time: the player's own
# limit of 30 s would hold a test slot for it), and the run ends well.
out="$(play BGM.acb Q7_BGM_001 --play-seconds 9 2>"$work/err")" || fail "endless cue: exit $?: $out $(cat "$work/err")"
echo "$out" | grep -q '^played cue 1 "Q7_BGM_001" of BGM.acb: [0-9]* ms of -1 ms (time limit), ' ||
  fail "endless cue: unexpected report: $out"
played_ms="$(echo "$out" | sed -n 's/^played cue .*: \([0-9]*\) ms of .*/\1/p')"
[ "$played_ms" -ge 8000 ] || fail "the endless cue stopped after $played_ms ms: $out"
echo "endless cue: ok"
