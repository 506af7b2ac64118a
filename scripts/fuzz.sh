#!/usr/bin/env bash
# Builds the fuzz programs (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for SECONDS (default 60), printing one line per target: its
# executions, the coverage reached and its findings. Not part of the test command; the
# corpora it starts from replay there as the tests fuzz_replay_<target>.
#   scripts/fuzz.sh                       every target for 60 s
#   scripts/fuzz.sh 3600 BlockReader      one target for an hour
# Inputs a run finds are kept in build-fuzz/corpus/<target>; a finding (crash, leak, timeout,
# out of memory) is written to build-fuzz/findings/<target>/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
scripts/deps-fuzz.sh

build="build-fuzz"
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DKORVANE_BUILD_FUZZ=ON \
    -DKORVANE_BUILD_TESTS=OFF \
    -DKORVANE_BUILD_GUI=OFF \
    -DKORVANE_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target korvane_fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$build"/bin/fuzz_*; do
        targets+=("${program##*/fuzz_}")
    done
fi

export QT_LOGGING_RULES="*=false"
# The targets that write files (configuration, credential store) write them into a temporary
# folder: in memory where the machine has one, so a run measures the parsers, not the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
# Without its record of where every block was allocated and freed, and with a smaller
# quarantine, AddressSanitizer finds the same faults but its memory stays flat: with the defaults
# a target's memory grew by about 2 KB an execution and an hour-long run would end at libFuzzer's
# 2 GB limit. To see those stacks for a finding, run its input again with
# ASAN_OPTIONS=malloc_context_size=30.
export ASAN_OPTIONS="abort_on_error=1:malloc_context_size=0:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1"
failed=0
printf '%-18s %12s %8s %8s  %s\n' target executions cov ft findings
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    status=0
    "$build/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 \
        -dict=fuzz/korvane.dict -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" \
        >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
    cov=$(awk '{print $2}' <<<"$coverage")
    ft=$(awk '{print $4}' <<<"$coverage")
    found=$(find "$findings" -type f | wc -l)
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
        failed=1
        summary="$found in $findings (exit $status, log $log)"
    else
        summary="none"
    fi
    printf '%-18s %12s %8s %8s  %s\n' "$target" "${executions:-?}" "${cov:-?}" "${ft:-?}" "$summary"
done
exit "$failed"
