#!/usr/bin/env bash
# The screens-off build: the core, the command line, the tools and their tests, configured with
# -DKYOTEI_BUILD_GUI=OFF and Qt hidden from CMake, without sanitizers. A Qt include or a Qt
# library in anything below the screens breaks this build, so the core can never start to need Qt.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-core -DKYOTEI_BUILD_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
    -DKYOTEI_SANITIZE=OFF -DKYOTEI_BUILD_BENCH=OFF >/dev/null
cmake --build build-core -j"$(nproc)"
ctest --test-dir build-core --output-on-failure -j"$(nproc)"
