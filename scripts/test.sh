#!/usr/bin/env bash
# Builds everything and runs every test suite; ends with CTest's summary line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
cd "$root"
export QT_QPA_PLATFORM=offscreen
ctest --preset default
