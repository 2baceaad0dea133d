#!/usr/bin/env bash
# Builds the game and the sample game's data (build/release/data/WIN) and runs
# the game on it: in a window when there is a display, headless otherwise.
# Installs what is missing on Debian 12. Extra arguments go to the game (for
# example: ./play.sh -dir /path/to/host_root runs it on other data; the last
# -dir counts).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
q7_install_packages

q7_build release q7 q7tool sample_data
args=()
# The sample game's data directory is <host root>/data/WIN.
case " $* " in
  *" -dir "* | *" --override_host_root="*) ;;
  *) args+=(-dir build/release) ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # Nobody can close a window that is not on screen: run ten seconds of frames
  # and keep the last one as a picture.
  args+=(--headless)
  case " $* " in *" --verbose "*) ;; *) args+=(--verbose) ;; esac
  case " $* " in
    *" --frames "*) ;;
    *)
      args+=(--frames 600 --screenshot build/last_frame.png)
      echo "No display: running 600 frames headless; the last one goes to build/last_frame.png"
      ;;
  esac
fi
exec build/release/src/app/q7 "${args[@]}" "$@"
