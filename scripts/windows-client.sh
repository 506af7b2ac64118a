#!/usr/bin/env bash
# The client for Windows x64: cross-built from this checkout with Debian's mingw-w64 toolchain,
# packed as the folder a user unzips, and run under Wine against the reference server.
#   scripts/windows-client.sh              build what is missing, pack, run end to end
#   scripts/windows-client.sh --if-cached  the same, but only when Qt for Windows is built
#                                          already (.ci/run); otherwise say so and succeed
# Qt and the libraries are built once into a cache outside the checkout
# (scripts/windows-deps-build.sh). The work folder is build-windows-client/: the server built
# for this machine (server/), the cross build (client/), the packed Korvane/ and Korvane.zip,
# the Wine prefix, logs and screenshots. The screenshots of the login, main and archive windows
# go to docs/windows-*.png. Prints "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
work="$root/build-windows-client"
low=(nice -n 10)
started=$SECONDS

if [ "${1:-}" = --if-cached ]; then
    if ! scripts/windows-deps-build.sh --check; then
        echo "windows client: not run: Qt for Windows is not built on this machine" \
            "(scripts/windows-client.sh builds it once, in hours)"
        exit 0
    fi
fi

scripts/deps-windows.sh --client
mkdir -p "$work"

# --- Qt and the libraries for Windows -----------------------------------------------------------
deps="$(scripts/windows-deps-build.sh | tee /dev/stderr)"
qt="$(sed -n 's/^qt: \(\/.*\)/\1/p' <<<"$deps" | tail -1)"
libs="$(sed -n 's/^libs: \(\/.*\)/\1/p' <<<"$deps" | tail -1)"
echo "== Qt for Windows in $qt, the libraries in $libs ($((SECONDS - started)) s so far)"

# --- the reference server, for this machine --------------------------------------------------
"${low[@]}" cmake -S . -B "$work/server" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_GUI=OFF \
    -DKORVANE_BUILD_TESTS=OFF >"$work/server-configure.log"
"${low[@]}" cmake --build "$work/server" -j 2 --target korvane-server >"$work/server-build.log" ||
    { tail -30 "$work/server-build.log"; exit 1; }
server_bin="$work/server/bin/korvane-server"

# --- korvane.exe ---------------------------------------------------------------------------------
# The project's toolchain file, with the folders of Qt and the libraries as further roots, so
# that CMake's searches (which look only below the roots) find them.
cat >"$work/toolchain.cmake" <<EOF
include($root/cmake/toolchains/mingw-w64-x86_64.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH "$qt" "$libs")
EOF
# pkg-config finds only the Windows libraries' .pc files; zlib comes static from Debian's
# mingw package, like the three libraries, so that no DLL is needed for them.
export PKG_CONFIG_LIBDIR="$libs/lib/pkgconfig"
mingw=/usr/x86_64-w64-mingw32
"${low[@]}" cmake -S . -B "$work/client" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_SERVER=OFF \
    -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DZLIB_LIBRARY="$mingw/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw/include" \
    -DKORVANE_QT_TRANSLATIONS_DIR=/usr/share/qt6/translations >"$work/client-configure.log" 2>&1 ||
    { tail -30 "$work/client-configure.log"; exit 1; }
build_start=$SECONDS
"${low[@]}" cmake --build "$work/client" -j 2 --target korvane >"$work/client-build.log" 2>&1 ||
    { grep -m10 -A5 'error' "$work/client-build.log" || tail -30 "$work/client-build.log"; exit 1; }
echo "== korvane.exe built ($((SECONDS - build_start)) s)"

# --- the folder a user unzips -------------------------------------------------------------------
# The program with its help and Qt's Chinese texts as the build lays them out, Qt's platform
# plugin, the style of Windows' own controls, the GIF (the client's pictures) and JPEG (labels)
# readers, and every DLL these import that Windows does not bring: found by following their
# import tables, so the list is what the files need, no more.
pack="$work/Korvane"
rm -rf "$pack" "$work/Korvane.zip"
mkdir -p "$pack/platforms" "$pack/styles" "$pack/imageformats"
cp "$work/client/bin/korvane.exe" "$pack/"
cp -r "$work/client/bin/help" "$work/client/bin/translations" "$pack/"
cp "$qt/plugins/platforms/qwindows.dll" "$pack/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$pack/styles/"
cp "$qt/plugins/imageformats/qgif.dll" "$qt/plugins/imageformats/qjpeg.dll" "$pack/imageformats/"
dll_folders=("$qt/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix "$mingw/lib")
queue=("$pack/korvane.exe" "$pack"/platforms/*.dll "$pack"/styles/*.dll "$pack"/imageformats/*.dll)
system_dlls=()
while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"
    queue=("${queue[@]:1}")
    while read -r dll; do
        [ -e "$pack/$dll" ] && continue
        found=""
        for folder in "${dll_folders[@]}"; do
            if [ -e "$folder/$dll" ]; then
                found="$folder/$dll"
                break
            fi
        done
        if [ -n "$found" ]; then
            cp "$found" "$pack/"
            queue+=("$pack/$dll")
        else
            system_dlls+=("$dll")
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
# Qt's build folder keeps the DLLs' symbol tables (an install would strip them); the copies
# handed out need none.
find "$pack" \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
(cd "$work" && zip -qr Korvane.zip Korvane)
echo "== Korvane/: $(du -sb "$pack" | cut -f1) bytes, $(find "$pack" -type f | wc -l) files;" \
    "Korvane.zip: $(stat -c %s "$work/Korvane.zip") bytes"
(cd "$pack" && find . -name '*.dll' -printf '%P\t%s\n' | sort)
echo "-- from Windows itself: $(printf '%s\n' "${system_dlls[@]}" | sort -fu | tr '\n' ' ')"

# --- under Wine, against the reference server ----------------------------------------------------
e2e_status=0
scripts/windows-client-e2e.sh "$work/Korvane.zip" "$server_bin" "$work" || e2e_status=$?
echo "== scripts/windows-client.sh took $((SECONDS - started)) s"
exit "$e2e_status"
