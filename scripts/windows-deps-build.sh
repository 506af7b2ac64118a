#!/usr/bin/env bash
# Builds, once, what korvane.exe links for Windows x64: Qt (Core, Gui, Widgets, Network) from
# Debian's own qt6-base source, and libsodium, libdeflate and libqrencode from their Debian
# sources, all with Debian's mingw-w64 posix toolchain. Each lands in a cache folder outside the
# checkout, keyed by its version and its build options, so a second run reuses it. Qt stays in
# its build folder (only the modules and plugins the client ships are built); the libraries are
# installed into a folder of their own.
#   scripts/windows-deps-build.sh          build what is missing, print the prefix folders
#   scripts/windows-deps-build.sh --check  build nothing: print Qt's folder and succeed when it is
#                                          built, else say so and fail
# Environment: KORVANE_WINDOWS_CACHE (default ~/.cache/korvane-windows).
# Used by scripts/windows-client.sh; prints "qt: DIR" and "libs: DIR" as its last lines.
# Builds run with two jobs at a low priority: the machine is shared.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
cache="${KORVANE_WINDOWS_CACHE:-$HOME/.cache/korvane-windows}"
mkdir -p "$cache"
jobs=2
low=(nice -n 10)

# Sources come from Debian through a private sources list, so the machine's apt configuration is
# left as it is; the list names the suite of the machine's own Qt.
fetch_source() { # package, destination folder
    local package="$1" dest="$2"
    local apt_dir="$cache/apt"
    mkdir -p "$apt_dir/lists/partial" "$dest"
    local suite
    suite="$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)"
    printf 'deb-src http://deb.debian.org/debian %s main\n' "$suite" >"$apt_dir/sources.list"
    local opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$apt_dir/lists")
    if [ ! -e "$apt_dir/lists/.updated" ]; then
        apt-get "${opts[@]}" update -qq
        touch "$apt_dir/lists/.updated"
    fi
    # apt checks every file it fetches against the package's signed .dsc. Where a mirror lacks
    # the small Debian part (it happens), the upstream tarball apt did fetch is unpacked alone:
    # the libraries are built from it without Debian's packaging patches.
    if (cd "$dest" && apt-get "${opts[@]}" source -qq --only-source "$package" >"$dest/fetch.log" 2>&1); then
        return 0
    fi
    local orig
    orig="$(first_of "$dest"/*.orig.tar.*)"
    if [ -z "$orig" ]; then
        cat "$dest/fetch.log"
        return 1
    fi
    echo "$package: Debian's part could not be fetched; building from $(basename "$orig") alone"
    tar -xf "$orig" -C "$dest"
}

first_of() { # the first of the paths a pattern gave, or nothing when it matched none
    if [ -e "$1" ]; then echo "$1"; fi
}

key_of() { # text to hash into a short cache key
    printf '%s' "$1" | sha256sum | cut -c1-12
}

# --- Qt ---------------------------------------------------------------------------------------
qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+-].*//')"
# Only what the client uses. The Debian source drops Qt's copy of wintab.h, which the platform
# plugin needs only for pen tablets (tabletevent). Without OpenGL the platform plugin must also be
# told not to load OpenGL at run time: FEATURE_opengl=OFF alone leaves dynamicgl on, and the
# plugin then fails to compile. INPUT_opengl=no turns it off in a fresh build folder,
# FEATURE_dynamicgl=OFF in one configured before.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF
    -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_openssl=OFF -DINPUT_openssl=no
    -DINPUT_opengl=no -DFEATURE_dynamicgl=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
)
qt_key="$(key_of "$qt_version ${qt_options[*]} $(cat "$toolchain")")"
# Qt is used from its build folder, as Qt allows (a build whose install prefix is its build
# folder needs no install step): nothing is copied, and only the targets the client ships are
# built. This link, named by the key, leads to the folder once those are built.
qt_ready="$cache/windows-qt-$qt_version-$qt_key"
qt_targets=(Core Gui Widgets Network EntryPointImplementation QWindowsIntegrationPlugin
    QWindowsVistaStylePlugin QGifPlugin QJpegPlugin)

if [ "${1:-}" = --check ]; then
    if [ -e "$qt_ready/.complete" ]; then
        echo "qt: $qt_ready"
        exit 0
    fi
    echo "qt: not built (would be $qt_ready)"
    exit 1
fi

# --- libsodium, libdeflate, libqrencode ---------------------------------------------------------
# Static libraries, linked into korvane.exe, so the program folder carries no DLL for them.
libs_versions="$(for p in libsodium-dev libdeflate-dev libqrencode-dev; do
    dpkg-query -W -f='${Version} ' "$p"; done)"
libs_key="$(key_of "$libs_versions $(cat "$toolchain")")"
libs_prefix="$cache/libs-$libs_key"

# One build of each at a time: a second run waits for the first (and then finds it done)
# instead of building into the same folder.
exec {libs_lock}>"$cache/libs.lock"
flock "$libs_lock"
if [ ! -e "$libs_prefix/.complete" ]; then
    start=$SECONDS
    work="$cache/build-libs"
    rm -rf "$libs_prefix" "$work"
    mkdir -p "$work"
    for package in libsodium libdeflate qrencode; do
        fetch_source "$package" "$work/$package"
    done
    echo "libs: building libsodium, libdeflate and libqrencode (logs in $work)"
    # Each step runs only when the one before it succeeded (set -e does not act inside a
    # subshell whose status is tested), and the log tells which failed.
    # libsodium's Debian source is a git snapshot without a configure script: autoreconf makes
    # it (its own autogen.sh would fetch newer config.guess files from the network). Built
    # static, its header must be told so (SODIUM_STATIC), or it declares every function imported
    # from a DLL; the pkg-config file passes that on.
    (
        cd "$work"/libsodium/libsodium-*/ &&
            autoreconf -fi >"$work/sodium.log" 2>&1 &&
            "${low[@]}" ./configure --host=x86_64-w64-mingw32 --prefix="$libs_prefix" --disable-shared \
                --enable-static --disable-ssp CC=x86_64-w64-mingw32-gcc-posix >>"$work/sodium.log" 2>&1 &&
            "${low[@]}" make -j "$jobs" >>"$work/sodium.log" 2>&1 &&
            make install >>"$work/sodium.log" 2>&1 &&
            sed -i 's|^Cflags: .*|& -DSODIUM_STATIC|' "$libs_prefix/lib/pkgconfig/libsodium.pc"
    ) || { tail -30 "$work/sodium.log"; exit 1; }
    # libdeflate 1.14 builds with its Makefile, which names the static library of a Windows
    # target libdeflatestatic.lib; it goes in as libdeflate.a, with the pkg-config file the
    # Makefile's install target would write. The archiver is named: the Makefile's guess from the
    # compiler's name does not know the "-posix" ending.
    (
        cd "$work"/libdeflate/libdeflate-*/ &&
            "${low[@]}" make -j "$jobs" CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
                libdeflatestatic.lib >"$work/deflate.log" 2>&1 &&
            install -D -m 644 libdeflatestatic.lib "$libs_prefix/lib/libdeflate.a" &&
            install -D -m 644 libdeflate.h "$libs_prefix/include/libdeflate.h" &&
            version="$(sed -n 's/#define LIBDEFLATE_VERSION_STRING[^"]*"\(.*\)"/\1/p' libdeflate.h)" &&
            mkdir -p "$libs_prefix/lib/pkgconfig" &&
            sed -e "s|@PREFIX@|$libs_prefix|" -e "s|@INCDIR@|$libs_prefix/include|" \
                -e "s|@LIBDIR@|$libs_prefix/lib|" -e "s|@VERSION@|$version|" \
                libdeflate.pc.in >"$libs_prefix/lib/pkgconfig/libdeflate.pc"
    ) || { tail -30 "$work/deflate.log"; exit 1; }
    (
        qrencode_src="$(first_of "$work"/qrencode/qrencode-*/)" &&
            "${low[@]}" cmake -S "$qrencode_src" -B "$work/qrencode-build" -G Ninja \
                -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
                -DCMAKE_INSTALL_PREFIX="$libs_prefix" -DBUILD_SHARED_LIBS=OFF -DWITH_TOOLS=NO \
                -DWITH_TESTS=NO -DWITHOUT_PNG=ON >"$work/qrencode.log" 2>&1 &&
            "${low[@]}" cmake --build "$work/qrencode-build" -j "$jobs" >>"$work/qrencode.log" 2>&1 &&
            cmake --install "$work/qrencode-build" >>"$work/qrencode.log" 2>&1
    ) || { tail -30 "$work/qrencode.log"; exit 1; }
    touch "$libs_prefix/.complete"
    echo "libs: built in $((SECONDS - start)) s"
fi

# --- Qt: built after the libraries, which take minutes, so that a failure there shows early ------
exec {qt_lock}>"$cache/qt.lock"
if ! flock -n "$qt_lock"; then
    echo "qt: another run is building it; waiting for it"
    flock "$qt_lock"
fi
if [ ! -e "$qt_ready/.complete" ]; then
    start=$SECONDS
    src="$cache/src/qt6-base"
    if [ -z "$(first_of "$src"/qt6-base-*/)" ]; then
        rm -rf "$src"
        fetch_source qt6-base "$src"
    fi
    qt_src="$(first_of "$src"/qt6-base-*/)"
    # The build folder is kept whatever happens, so that a run after a failure in a late target
    # goes on where the last one stopped. Each folder records what it was configured with; when
    # a fix only adds options, the folder of the failed attempt is configured again in place and
    # ninja rebuilds only what the added options change.
    ours="$(printf '%s\n' "$qt_version" "$(sha256sum <"$toolchain" | cut -c1-12)" "${qt_options[@]}")"
    qt_build="$cache/build-qt-$qt_key"
    if [ ! -e "$qt_build/build.ninja" ]; then
        for earlier in "$cache"/build-qt-*/; do
            record="${earlier}options.txt"
            if [ -e "$record" ] && [ -e "${earlier}build.ninja" ] &&
                ! grep -vxF -e "$ours" "$record" >/dev/null; then
                qt_build="${earlier%/}"
                echo "qt: going on in $qt_build, configured with fewer options"
                break
            fi
        done
    fi
    if [ ! -e "$qt_build/build.ninja" ] || [ "$(cat "$qt_build/options.txt" 2>/dev/null)" != "$ours" ]; then
        echo "qt: configuring $qt_version in $qt_build"
        rm -f "$qt_build/.complete"
        "${low[@]}" cmake -S "$qt_src" -B "$qt_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DCMAKE_INSTALL_PREFIX="$qt_build" "${qt_options[@]}" >"$cache/qt-configure.log" 2>&1 ||
            { tail -40 "$cache/qt-configure.log"; exit 1; }
        printf '%s\n' "$ours" >"$qt_build/options.txt"
    fi
    # The log goes on from earlier runs; a failure is looked for in this run's part.
    echo "qt: building (log: $cache/qt-build.log)"
    touch "$cache/qt-build.log"
    log_start=$(($(wc -l <"$cache/qt-build.log") + 1))
    # Each run's start and end in the log, so that how long the whole build took can be told.
    echo "== qt build run started $(date -u '+%F %T UTC')" >>"$cache/qt-build.log"
    "${low[@]}" cmake --build "$qt_build" -j "$jobs" --target "${qt_targets[@]}" >>"$cache/qt-build.log" 2>&1 || {
        tail -n "+$log_start" "$cache/qt-build.log" | grep -m5 -B2 -A8 'error:' || tail -40 "$cache/qt-build.log"
        exit 1
    }
    echo "== qt build run ended $(date -u '+%F %T UTC')" >>"$cache/qt-build.log"
    touch "$qt_build/.complete"
    ln -sfn "$qt_build" "$qt_ready"
    echo "qt: built in $((SECONDS - start)) s"
fi

echo "qt: $qt_ready"
echo "libs: $libs_prefix"
