#!/usr/bin/env bash
# The Windows host, cross-built with mingw-w64 (preset windows-cross) and tested under Wine.
#   windows.sh build   configure and build build/windows-cross
#   windows.sh test    build it if needed, then run its tests under Wine and Xvfb
# Where a tool is missing both say what and exit with 77 (CTest counts that as skipped).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/windows-cross"
mode="${1:-test}"

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=("mingw-w64 (g++-mingw-w64-x86-64-posix)")
command -v x86_64-w64-mingw32-windres >/dev/null || missing+=("windres (binutils-mingw-w64-x86-64)")
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=("GoogleTest sources (googletest)")
if [ "$mode" = test ]; then
  command -v wine >/dev/null || missing+=("Wine (wine, wine64)")
  command -v xvfb-run >/dev/null || missing+=("Xvfb (xvfb, xauth)")
fi
if [ ${#missing[@]} -gt 0 ]; then
  list="$(printf '%s, ' "${missing[@]}")"
  echo "Windows host ${mode} SKIPPED: missing ${list%, }; scripts/deps.sh installs them." >&2
  exit 77
fi

cd "$root"
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake --preset windows-cross "${launcher[@]}" >/dev/null
fi
cmake --build --preset windows-cross -j"${OSTREL_BUILD_JOBS:-$(nproc)}"
[ "$mode" = build ] && exit 0

# Wine keeps its prefix (its C: drive and registry) inside the build folder.
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Large enough for a 1920 x 1080 window: Windows keeps a window within the screen's size.
screen=(-a -s "-screen 0 2560x1600x24")
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  xvfb-run "${screen[@]}" sh -c 'wineboot -i >/dev/null 2>&1; wineserver -w'
fi
# The tests' own result decides; the Wine server is waited for, so nothing outlives them.
xvfb-run "${screen[@]}" sh -c 'status=0; ctest --preset windows-cross || status=$?; wineserver -w; exit $status'
