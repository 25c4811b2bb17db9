#!/usr/bin/env bash
# Builds everything and runs every test suite; ends with CTest's summary line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
# The Windows host's cross build; its tests run in the suite below (test windows_host).
"$root/scripts/windows.sh" build || [ $? -eq 77 ]
cd "$root"
export QT_QPA_PLATFORM=offscreen
# The REST backend's tests need the local emulators; they stop again when this script ends.
source "$root/scripts/emulators.sh"
emulators_start
# The journey test drives the program's real window (xcb): without a display it runs in Xvfb.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x800x24" ctest --preset default
else
  ctest --preset default
fi
