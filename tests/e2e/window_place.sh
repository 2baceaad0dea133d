#!/usr/bin/env bash
# A windowed start under a virtual X server with a 1920x1200 screen, from a
# config.txt whose window lies off screen (-448/-156) and is larger than the
# screen (20000 x 20000): the window opens inside the screen, with one warning
# saying so that names config.txt, and the place the game reads back through SDL when the player's run
# ends (config.txt's window keys) lies on the screen. Skipped (77) without Xvfb.
q7="$1"
data_dir="$2"
. "$(dirname "$0")/script_common.sh"
if ! command -v xvfb-run >/dev/null || ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed (apt install xvfb); the window placement was not tested"
  exit 77
fi
start_timeout=300
use_sample_game
export XDG_DATA_HOME="$work/user"

# A player's runs (runs for tests write no config.txt).
player_run 300 --headless --gpu null || fail "first run: exit $?: $(cat "$work/out")"
[ -f config.txt ] || fail "first run: no config.txt: $(cat "$work/out")"
sed -i -e 's/^window_top_x = .*/window_top_x = -448\r/' -e 's/^window_top_y = .*/window_top_y = -156\r/' \
  -e 's/^window_size_x = .*/window_size_x = 20000\r/' -e 's/^window_size_y = .*/window_size_y = 20000\r/' config.txt

# xvfb-run's shell passes no functions on: they go in a file.
declare -f player_run e2e_seconds >"$work/player_run.sh"
export q7 work
timeout 300 xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '. "$work/player_run.sh" && player_run 240 --verbose' ||
  fail "windowed start: exit $?: $(cat "$work/out")"
grep -q 'warning: window: ./config.txt: the window asked for (20000x20000 at -448,-156) lies off the displays or is larger than one' \
  "$work/out" || fail "no warning on the window's place naming config.txt: $(cat "$work/out")"
[ "$(grep -c 'config.txt' "$work/out")" -eq 1 ] || fail "not one line on config.txt: $(cat "$work/out")"
grep -q 'info: window "Briselvekto Q7: Quorava" [0-9]*x[0-9]*, presenting through a Vulkan swap chain' "$work/out" ||
  fail "no window presenting: $(cat "$work/out")"

key() { sed -n "s/^$1 = \\(-\\?[0-9]*\\)\\r\\?\$/\\1/p" config.txt; }
x=$(key window_top_x) y=$(key window_top_y) w=$(key window_size_x) h=$(key window_size_y)
[ -n "$x" ] && [ -n "$y" ] && [ -n "$w" ] && [ -n "$h" ] || fail "no window keys: $(cat config.txt)"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ "$w" -ge 1 ] && [ "$h" -ge 1 ] && [ $((x + w)) -le 1920 ] &&
  [ $((y + h)) -le 1200 ] || fail "the window is not on the screen: ${w}x${h} at $x,$y"
echo "window placed on screen: ${w}x${h} at $x,$y: ok"
