#!/usr/bin/env bash
# Sets up, builds and opens the game in a window. Without a display to open it on (or without
# OpenGL 3.3), the campaign plays itself headless instead: commando autoplay.
#   extra arguments go to `commando play` (e.g. --window 1920x1080, --fullscreen, --save PATH)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set);"
  echo "run.sh: playing the campaign headless instead: commando autoplay"
  exec ./build/release/commando autoplay
fi
status=0
./build/release/commando play "$@" || status=$?
if [ "$status" -eq 1 ]; then
  echo "run.sh: the window could not be opened (see above); playing the campaign headless instead: commando autoplay"
  exec ./build/release/commando autoplay
fi
exit "$status"
