#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# New inputs go to build-fuzz/corpus/<target>; a crashing input is written to
# fuzz/regressions/<target>/ (commit it: the normal tests replay that folder) and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYOTEI_FUZZ=ON \
    -DKYOTEI_BUILD_GUI=OFF -DKYOTEI_BUILD_TESTS=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=($(sed -n 's/^set(KYOTEI_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt))
fi
cmake --build build-fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
    work=build-fuzz/corpus/$t
    mkdir -p "$work" "fuzz/regressions/$t"
    seeds=("fuzz/corpus/$t" "fuzz/regressions/$t")
    extra=fuzz/extra-seeds.sh
    if [ -f "$extra" ]; then
        mapfile -t more < <(bash "$extra" "$t")
        seeds+=("${more[@]}")
    fi
    echo "== fuzz_$t for ${seconds}s"
    if ! build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 \
        -max_len=1048576 -print_final_stats=1 -artifact_prefix="fuzz/regressions/$t/" \
        "$work" "${seeds[@]}" 2>build-fuzz/fuzz_$t.log; then
        tail -n 40 build-fuzz/fuzz_$t.log
        status=1
    fi
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)|cov:' \
        build-fuzz/fuzz_$t.log | tail -n 4
done
exit $status
