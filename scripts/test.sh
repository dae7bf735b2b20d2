#!/usr/bin/env bash
# Installs what is missing, builds and tests the screens-off build (no Qt), builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs the fuzz targets briefly, then every test
# (screens offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/test-core.sh
# Benchmarks are built (so they keep compiling) but not run here.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKYOTEI_SANITIZE=ON -DKYOTEI_BUILD_BENCH=ON >/dev/null
cmake --build build-test -j"$(nproc)"
# The fuzz targets, briefly: a crash found later is caught again (its input, once committed
# under fuzz/regressions/, is replayed by the tests below).
bash scripts/fuzz.sh "${KYOTEI_FUZZ_SECONDS:-30}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
