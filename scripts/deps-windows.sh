#!/usr/bin/env bash
# Installs what the Windows layer tests need, and only what is missing: the mingw-w64 cross
# compilers (posix threads, which GoogleTest needs) for i686 and x86_64, Wine with its 32-bit
# part (the i386 architecture is added first), GoogleTest's sources and the zh_CN.UTF-8 locale.
# With --client, also what building the whole client for Windows and running it under Wine
# against the reference server needs (scripts/windows-client.sh): the project's own packages
# (scripts/deps.sh: Qt's host tools and Chinese texts, the server's libraries, dpkg-source for
# Debian's sources, Xvfb, xdotool, ImageMagick, a CJK font), zlib for mingw, zip, and autotools
# (libsodium's Debian source comes without its configure script).
# Used by scripts/test-windows.sh; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    wine wine64 wine32:i386
    googletest locales cmake ninja-build
)
if [ "${1:-}" = --client ]; then
    scripts/deps.sh
    packages+=(libz-mingw-w64-dev zip autoconf automake libtool)
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
    updated=no
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ] || [ "${updated:-}" = no ]; then
    echo "Installing missing packages: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    if [ ${#missing[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
fi

# Wine takes its ANSI code page (936) from the locale; the tests run under zh_CN.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    if ! grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'zh_CN.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${sudo_cmd[@]}" locale-gen zh_CN.UTF-8 >/dev/null
fi
