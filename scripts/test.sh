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
ctest --preset default
