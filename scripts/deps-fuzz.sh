#!/usr/bin/env bash
# Installs what the fuzz build needs on top of scripts/deps.sh: clang and its runtime libraries
# (libFuzzer, the sanitizers). Only scripts/fuzz.sh uses it; the test command needs no clang.
set -euo pipefail
cd "$(dirname "$0")/.."
KORVANE_DEPS_EXTRA="clang libclang-rt-14-dev" scripts/deps.sh
