#!/usr/bin/env bash
# Builds the Debian packages korvane and korvane-server in Release in their own build folder,
# then checks them: appstreamcli and desktop-file-validate on the client's metadata, lintian on
# both packages (an error fails the script; warnings are shown).
#   scripts/package.sh [--revision N] [--build-dir DIR]
# The packages are left in DIR (default build-package). --revision sets the Debian revision
# (default 1), so a rebuilt package can upgrade an installed one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-package
revision=1
while [ $# -gt 0 ]; do
    case $1 in
    --revision) revision=$2; shift 2 ;;
    --build-dir) build=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: scripts/package.sh [--revision N] [--build-dir DIR]" >&2; exit 2 ;;
    esac
done

scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKORVANE_CLIENT_DIR=lib/korvane -DKORVANE_BUILD_TESTS=OFF -DKORVANE_PACKAGE_REVISION="$revision"
nice cmake --build "$build" -j2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)

appstreamcli validate --no-net --pedantic packaging/org.korvane.korvane.metainfo.xml
desktop-file-validate packaging/org.korvane.Korvane.desktop
desktop-file-validate "$build"/share-entries/applications/korvane-share.desktop
lintian --fail-on error --info "$build"/*.deb
ls "$build"/*.deb
