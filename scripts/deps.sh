#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, and only those that are missing.
# Used by every other script; safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache python3
    qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libgl-dev qt6-translations-l10n
    zlib1g-dev libdeflate-dev libqrencode-dev libsodium-dev
    # the label pages; Qt HTTP Server's CMake package needs Qt WebSockets, which Debian does not pull in
    qt6-httpserver-dev qt6-websockets-dev libfontconfig-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth imagemagick xdotool fonts-wqy-microhei zbar-tools shellcheck
    libglib2.0-bin desktop-file-utils dbus-daemon
    # the Debian packages: dpkg-shlibdeps for their dependencies, and the checks of package and metadata
    dpkg-dev lintian appstream
    # the server on PostgreSQL: Qt Sql's driver, and PostgreSQL itself for the tests and the demo
    libqt6sql6-psql postgresql-15
)
# Packages of one optional build on top (scripts/deps-fuzz.sh: clang for the fuzz build).
if [ -n "${KORVANE_DEPS_EXTRA:-}" ]; then
    read -r -a extra <<<"$KORVANE_DEPS_EXTRA"
    packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=900
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${missing[@]}"
