#!/usr/bin/env bash
# Installs what is missing, builds the program, prepares the demo workspace demo/ once and
# opens the program there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKYOTEI_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ ! -f demo/kdata.txt ] || [ ! -f "demo/大村.txt" ] || [ ! -f demo/1_800.bmp ]; then
    build/tools/make_demo_workspace demo
fi
cd demo
exec ../build/src/app/kyotei
