#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every bench_* program. After Google Benchmark's own
# tables it prints one summary line per figure: "figure <name> <ratio> goal <op> <value>".
#   scripts/bench.sh                      all programs
#   scripts/bench.sh bench_codec          only the named programs
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build="build-bench"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKORVANE_BUILD_BENCH=ON -DKORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ $# -gt 0 ]; then
    programs=("$@")
else
    programs=()
    for p in "$build"/bin/bench_*; do programs+=("$(basename "$p")"); done
fi

export QT_QPA_PLATFORM=offscreen
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for p in "${programs[@]}"; do
    echo "== $p"
    "$build/bin/$p" --benchmark_color=false | tee -a "$output"
done
echo
echo "== summary"
grep -o 'figure .*' "$output" || true
