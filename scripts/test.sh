#!/usr/bin/env bash
# Builds everything and runs every test suite; ends with CTest's summary line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
cd "$root"
export QT_QPA_PLATFORM=offscreen
# The REST backend's tests need the local emulators; they stop again when this script ends.
source "$root/scripts/emulators.sh"
emulators_start
ctest --preset default
