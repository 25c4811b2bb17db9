#!/usr/bin/env bash
# Installs what is missing, configures and builds the default preset.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
