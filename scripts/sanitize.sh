#!/usr/bin/env bash
# Runs the readers of stored text (preferences file, offline lists, page caches, backend
# settings file) and their fuzz test under AddressSanitizer and UndefinedBehaviorSanitizer, in
# build/asan (only the two test programs are built). Any report fails the run. The folder is
# removed afterwards unless KEEP=1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
cd "$root"
dir="$root/build/asan"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTREL_BUILD_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags -O1 -g1" -DCMAKE_C_FLAGS="$flags -O1 -g1" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags -Wl,-S" -DCMAKE_SHARED_LINKER_FLAGS="$flags -Wl,-S" >/dev/null
cmake --build "$dir" -j"${OSTREL_BUILD_JOBS:-$(nproc)}" --target offline_tests offline_list_writer prefs_tests
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$dir/bin/offline_tests" || status=$?
"$dir/bin/prefs_tests" || status=$?
if [ "${KEEP:-0}" != 1 ]; then
  rm -rf "$dir"
fi
exit "$status"
