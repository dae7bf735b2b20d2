#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test (screens offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKYOTEI_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
# The fuzz targets, briefly: new crashes found later are caught again (their inputs are
# replayed by the tests above once committed under fuzz/regressions/).
bash scripts/fuzz.sh "${KYOTEI_FUZZ_SECONDS:-30}"
