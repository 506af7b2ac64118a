#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# through CTest. Installs missing Debian packages first.
#   scripts/test.sh                 all tests
#   scripts/test.sh -R SplitText    only the tests whose name matches (passed on to ctest)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build="build-test"
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DKORVANE_SANITIZE=ON \
    -DKORVANE_WERROR=ON \
    -DKORVANE_BUILD_TESTS=ON \
    -DKORVANE_BUILD_BENCH=ON
# The benchmarks are built here too, not run: a change that breaks one shows at once rather than
# at the next scripts/bench.sh.
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 "$@"
