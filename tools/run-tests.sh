#!/usr/bin/env bash
# Installs what is missing, builds Velmora with its tests and runs every test
# without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
bash tools/install-deps.sh "${build_packages[@]}" "${test_packages[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
cmake --build build --parallel 2
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600
