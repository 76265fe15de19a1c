#!/usr/bin/env bash
# Builds Velmora and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs every test there without a display. Any report of
# either fails the run: UBSan stops at its first finding, ASan at its first error
# and at leaks found when a test ends. Qt's own libraries are not instrumented;
# the suite needs no suppressions for them.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
bash tools/install-deps.sh "${build_packages[@]}" "${test_packages[@]}"

sanitizers="-fsanitize=address,undefined"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON "${launcher[@]}" \
    "-DCMAKE_CXX_FLAGS=$sanitizers -fno-omit-frame-pointer -fno-sanitize-recover=all" \
    "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers" \
    "-DCMAKE_SHARED_LINKER_FLAGS=$sanitizers"

# The database builder runs during the build, so the options hold for it too.
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
cmake --build build-asan --parallel 2
cd build-asan
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900
