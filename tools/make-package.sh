#!/usr/bin/env bash
# Installs what is missing and builds the Debian package
# build-release/velmora_<version>_<arch>.deb. Arguments go to the configure step,
# for example -DVELMORA_SITE_URL=https://www.example.org/
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
bash tools/install-deps.sh "${build_packages[@]}" "${package_packages[@]}"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@"
cmake --build build-release --parallel 2 --target package
