#!/usr/bin/env bash
# Alt+Enter in a real window (run under xvfb-run, with a window manager, which
# full screen needs, and the keys typed with xdotool):
# at the title it toggles full screen and starts nothing (its Enter is no
# decide); Enter alone then decides (the keys go on after the toggle), and a
# second Alt+Enter brings the window back.
q7="$1"
data_dir="$2"  # the sample game's data
. "$(dirname "$0")/script_common.sh"
for tool in xdotool openbox; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/debian-packages.txt lists it)"
done

use_sample_game
openbox >"$work/wm.out" 2>&1 &
wm=$!
game=""
trap 'kill $game $wm 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
"$q7" --verbose --frames 100000 --language english -dir "$work/good" >"$work/out" 2>&1 &
game=$!

# Waits up to $2 seconds for the fixed text $1 in the game's log.
wait_for() {
  local i
  for ((i = 0; i < $2 * 10; ++i)); do
    grep -qF -- "$1" "$work/out" && return 0
    kill -0 "$game" 2>/dev/null || fail "the game ended: $(tail -5 "$work/out")"
    sleep 0.1
  done
  return 1
}
# The focused window's size, "WxH".
size() { xdotool getwindowgeometry "$(xdotool getwindowfocus)" | sed -n 's/.*Geometry: //p'; }
# Waits up to five seconds for the window to have the size $1.
wait_size() {
  local i
  for ((i = 0; i < 50; ++i)); do
    [ "$(size)" = "$1" ] && return 0
    sleep 0.1
  done
}

wait_for "mode 0 (logo) -> 1 (title)" "$(e2e_seconds 120)" || fail "no title: $(tail -5 "$work/out")"
sleep 1
windowed="$(size)"
screen="$(xdotool getdisplaygeometry | tr ' ' x)"
[ "$windowed" != "$screen" ] || fail "the window starts as large as the screen ($screen)"

xdotool key alt+Return
wait_size "$screen"
[ "$(size)" = "$screen" ] || fail "Alt+Enter did not make the window full screen: $(size), the screen $screen"
sleep 1
grep -qF "mode 1 (title) -> -1 (story)" "$work/out" && fail "Alt+Enter's Enter decided at the title"

xdotool key Return
wait_for "mode 1 (title) -> -1 (story)" "$(e2e_seconds 20)" || fail "Enter after the toggle did not decide"

xdotool key alt+Return
wait_size "$windowed"
[ "$(size)" = "$windowed" ] || fail "the second Alt+Enter did not give the window back: $(size), not $windowed"
echo "alt+enter: ok"
