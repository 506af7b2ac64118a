#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every bench_* program. After Google Benchmark's own
# tables it prints one summary line per figure: "figure <name> <ratio> goal <op> <value>".
#   scripts/bench.sh                      all programs
#   scripts/bench.sh bench_codec          only the named programs
# bench_server_load runs twice: on SQLite with one server, then on a private PostgreSQL cluster
# (scripts/postgres.sh) with two servers sharing the database; the summary puts the figures of
# the two side by side.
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
cluster=""
cleanup() {
    rm -f "$output"
    if [ -n "$cluster" ]; then
        scripts/postgres.sh stop "$cluster"
    fi
}
trap cleanup EXIT
for p in "${programs[@]}"; do
    echo "== $p"
    "$build/bin/$p" --benchmark_color=false | tee -a "$output"
    if [ "$p" = bench_server_load ]; then
        echo "== $p on PostgreSQL, two servers on one database"
        cluster=$(mktemp -d "${TMPDIR:-/tmp}/korvane-bench-pg.XXXXXX")
        address=$(scripts/postgres.sh start "$cluster")
        psql "$address" -qc "CREATE DATABASE korvane_bench"
        "$build/bin/$p" --postgres "${address/\/postgres\?/\/korvane_bench?}" | tee -a "$output"
        scripts/postgres.sh stop "$cluster"
        cluster=""
    fi
done
echo
echo "== summary"
grep -o 'figure .*' "$output" || true
if grep -q '^figure pg2-' "$output"; then
    echo
    echo "== the server under load: SQLite (one server) beside PostgreSQL (two servers)"
    awk '$1 == "figure" { value[$2] = $3 }
        END {
            for (name in value) {
                if (name ~ /^pg2-/) {
                    base = substr(name, 5)
                    printf "%-36s SQLite %10s   PostgreSQL x2 %10s\n", base, value[base], value[name]
                }
            }
        }' "$output" | sort
fi
