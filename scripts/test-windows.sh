#!/usr/bin/env bash
# Cross-builds the Windows side of the platform layer and its tests with mingw-w64, for i686 and
# x86_64, and runs them under Wine in a private prefix. Also runs the Windows answers program
# and checks that Windows still gives the answers recorded in tests/data/windows/, which the
# main test command holds our own code to.
#   scripts/test-windows.sh            build, test, compare the answers
#   scripts/test-windows.sh --record   the same, but write the fresh answers into tests/data/windows/
# Installs what it needs first (scripts/deps-windows.sh). Prints "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
record=no
if [ "${1:-}" = --record ]; then
    record=yes
fi

scripts/deps-windows.sh

build="$root/build-windows"
mkdir -p "$build"

# Wine's ANSI code page follows the locale: zh_CN.UTF-8 gives 936, the users' code page.
export LC_ALL=zh_CN.UTF-8
export WINEDEBUG=-all
export WINEPREFIX="$build/wineprefix"
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"

passed=0
failed=0
fail() {
    echo "FAILED: $*"
    failed=$((failed + 1))
}

# Both architectures are always built. Wine runs 32-bit programs only where the kernel executes
# 32-bit x86 code; some machines (virtual ones without IA32 emulation) do not. There only the
# 64-bit build runs, with Wine's 64-bit loader, and the script says so.
archs=(i686 x86_64)
for arch in "${archs[@]}"; do
    cmake -S tests/windows -B "$build/$arch" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$arch.cmake" >/dev/null
    if ! cmake --build "$build/$arch" -j 2 >"$build/$arch/build.log" 2>&1; then
        cat "$build/$arch/build.log"
        exit 1
    fi
    echo "== $arch: built"
done

run=(i686 x86_64)
wine=(wine)
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo "i686: built, not run (this machine cannot execute 32-bit x86 programs)"
    run=(x86_64)
    wine=(/usr/lib/wine/wine64)
    export WINEARCH=win64
fi

# One Wine server for the whole run, so each program starts without setting Wine up again. It
# must start first: a second "wineserver -p" fails while the one wineboot started still runs.
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"${wine[@]}" wineboot -i >/dev/null 2>&1

for arch in "${run[@]}"; do
    bin="$build/$arch/bin"
    log="$build/$arch/test.log"
    echo "== $arch: platform tests under Wine"
    if "${wine[@]}" "$bin/korvane_platform_windows_test.exe" >"$log" 2>&1; then
        status=0
    else
        status=$?
    fi
    grep -E '^\[ +(OK|FAILED) +\]|Failure|^\[==========\]' "$log" || true
    ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log")
    bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log")
    if [ -z "$ran" ]; then
        fail "$arch: the test program ended early (exit code $status), see $log"
    else
        passed=$((passed + ran - ${bad:-0}))
        failed=$((failed + ${bad:-0}))
    fi

    echo "== $arch: Windows answers against tests/data/windows/"
    for table in profile gbk md5; do
        fresh="$build/$arch/$table-answers.txt"
        if [ "$table" = profile ]; then
            "${wine[@]}" "$bin/korvane_windows_answers.exe" profile <tests/data/windows/profile-cases.txt >"$fresh"
        else
            "${wine[@]}" "$bin/korvane_windows_answers.exe" "$table" >"$fresh"
        fi
        recorded="tests/data/windows/$table-answers.txt"
        if [ "$record" = yes ]; then
            cp "$fresh" "$recorded"
        fi
        if cmp -s "$fresh" "$recorded"; then
            echo "[       OK ] $arch $table answers as recorded"
            passed=$((passed + 1))
        else
            diff "$recorded" "$fresh" | head -20 || true
            fail "$arch: the $table answers differ from $recorded"
        fi
    done
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
