#!/usr/bin/env bash
# A demonstration of the Debian packages on this machine, from install through upgrade to purge.
# It needs root (it installs packages) and runs without systemd: the server is started with the
# unit's own ExecStart line, as the unit's user, in its state directory.
#
#   1. builds the packages of this tree twice, as revisions 1 and 2 (scripts/package.sh, which
#      also runs lintian, appstreamcli and desktop-file-validate), and an older korvane-server
#      1.2-1 from OLD_COMMIT, the last server whose database has schema version 1, with this
#      tree's packaging files laid over it (that server knows no --config: its unit names
#      --listen and --db instead, and it has no reload);
#   2. installs korvane 1.2-1 and the old korvane-server 1.2-1 with apt-get, makes the demo
#      organization with the admin command and starts the unit's ExecStart;
#   3. logs in from the installed client under Xvfb as admin01, opens the first device of the
#      first unit, writes a mark into a cell of its archive record and saves (all through the
#      window, driven by xdotool; screenshots in the work folder);
#   4. stops the server with SIGTERM, upgrades both packages to 1.2-2 with apt-get, starts the
#      new server the same way: it migrates the database to schema version 2 (archive versions),
#      then shows the device's archive history with the admin command;
#   5. logs in again, opens the same device and looks for the mark (screenshot);
#   6. purges both packages and lists what is left of them outside the data folders.
# Not part of the tests. Its work folder is build-package-check/ (screenshots, logs).
#   scripts/package-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

old_commit=1d131b27a6dd1a8d5cb98e8ac5619bf5166fe2f3
work=$root/build-package-check
new_build=$root/build-package
old_src=$work/old-src
old_build=$work/old-build
debs=$work/debs
unit=/lib/systemd/system/korvane-server.service
mark="PKGCHECK-$(date +%H%M%S)"

step() { printf '\n==== %s\n' "$*"; }

if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/package-check.sh installs packages: run it as root" >&2
    exit 2
fi
if dpkg-query -W -f='${Status}' korvane korvane-server 2>/dev/null | grep -q installed; then
    echo "korvane or korvane-server is installed already; purge them first" >&2
    exit 2
fi
if [ -e /var/lib/korvane ]; then
    echo "/var/lib/korvane exists (a purge leaves the database): move it away for a first install" >&2
    exit 2
fi
mkdir -p "$work" "$debs"
rm -f "$debs"/*.deb "$work"/*.png "$work"/*.log

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

step "1. Packages"
scripts/package.sh --revision 1 --build-dir "$new_build"
cp "$new_build"/korvane_1.2-1_*.deb "$debs"/
scripts/package.sh --revision 2 --build-dir "$new_build"
cp "$new_build"/korvane_1.2-2_*.deb "$new_build"/korvane-server_1.2-2_*.deb "$debs"/

echo "-- the older korvane-server from $old_commit"
rm -rf "$old_src"
mkdir -p "$old_src"
git archive "$old_commit" | tar -x -C "$old_src"
cp -r packaging "$old_src"/
cp cmake/KorvanePackaging.cmake "$old_src"/cmake/
echo 'include(cmake/KorvanePackaging.cmake)' >>"$old_src"/CMakeLists.txt
sed -i -e 's|^ExecStart=.*|ExecStart=/usr/bin/korvane-server --listen 127.0.0.1:20116 --db /var/lib/korvane/server.db|' \
    -e '/^ExecReload=/d' "$old_src"/packaging/korvane-server.service
cmake -S "$old_src" -B "$old_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKORVANE_BUILD_GUI=OFF -DKORVANE_BUILD_TESTS=OFF -DKORVANE_PACKAGE_REVISION=1 >/dev/null
nice cmake --build "$old_build" -j2 --target korvane-server
rm -f "$old_build"/*.deb
(cd "$old_build" && cpack -G DEB >/dev/null)
cp "$old_build"/korvane-server_1.2-1_*.deb "$debs"/
ls -l "$debs"

# --- the server, as the unit runs it ---------------------------------------------------------
server_pid=""
start_server() { # $1: log file
    local exec_start user state
    exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
    user=$(sed -n 's/^User=//p' "$unit")
    state=/var/lib/$(sed -n 's/^StateDirectory=//p' "$unit")
    echo "ExecStart=$exec_start (as $user, in $state)"
    : >"$1"
    # Standard error as journald would take it: JOURNAL_STREAM names the stream's device and
    # inode, here those of the log file.
    (
        cd "$state"
        umask 0027
        export JOURNAL_STREAM
        JOURNAL_STREAM=$(stat -c '%d:%i' "$1")
        # shellcheck disable=SC2086 # the unit's command line, split into words as systemd does
        exec setpriv --reuid="$user" --regid="$user" --init-groups $exec_start >>"$1" 2>>"$1"
    ) &
    server_pid=$!
    pids+=("$server_pid")
    for _ in $(seq 1 300); do
        if grep -q '^listening on ' "$1"; then return 0; fi
        sleep 0.1
    done
    echo "the server did not start:" >&2
    cat "$1" >&2
    exit 1
}
stop_server() { # $1: log file
    local started
    started=$(date +%s%N)
    kill -TERM "$server_pid"
    local code=0
    wait "$server_pid" || code=$?
    echo "stopped with exit code $code after $((($(date +%s%N) - started) / 1000000)) ms"
    cat "$1"
}
schema_version() {
    echo "-- schema version of the database: $(python3 -c 'import sqlite3
print(sqlite3.connect("file:/var/lib/korvane/server.db?mode=ro", uri=True).execute("PRAGMA user_version").fetchone()[0])')"
}
as_service() {
    setpriv --reuid=_korvane --regid=_korvane --init-groups "$@"
}

# --- the installed client under Xvfb -----------------------------------------------------------
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
rm -rf "$HOME"
data=$HOME/.local/share/Korvane
mkdir -p "$data/config"
printf '[server]\r\nip=127.0.0.1\r\nport=20116\r\n' >"$data/config/config.ini"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 1 50); do
    if [ -s "$work/display" ]; then break; fi
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

client_pid=""
# Starts /usr/bin/korvane, logs in as admin01 and opens the first device of the first unit;
# sets $archive to the archive window. $1: a name for the screenshots and the log.
open_device() {
    QT_QPA_PLATFORM=xcb korvane >"$work/client-$1.log" 2>&1 &
    client_pid=$!
    pids+=("$client_pid")
    login=$(timeout 30 xdotool search --sync --onlyvisible --name 'Korvane' | head -n 1)
    sleep 2
    import -window root "$work/$1-login.png"
    # The boxes may hold the last login: what is there is replaced.
    xdotool mousemove --window "$login" 160 161 click 1
    xdotool key ctrl+a
    xdotool type --delay 30 admin01
    xdotool mousemove --window "$login" 160 207 click 1
    xdotool key ctrl+a
    xdotool type --delay 30 korvane1
    xdotool key Return
    sleep 3
    main=$(timeout 20 xdotool search --sync --onlyvisible --name 'Korvane' | tail -n 1)
    xdotool mousemove --window "$main" 75 64 click 1
    xdotool key Home Down Down
    sleep 2
    import -window root "$work/$1-main.png"
    xdotool mousemove --window "$main" 205 80 click --repeat 2 --delay 80 1
    archive=""
    for _ in $(seq 1 50); do
        archive=$(xdotool search --onlyvisible --name 'Korvane' | grep -vx -e "$main" -e "$login" | head -n 1 || true)
        if [ -n "$archive" ]; then break; fi
        sleep 0.2
    done
    if [ -z "$archive" ]; then
        echo "the archive window did not open" >&2
        exit 1
    fi
    sleep 2
}
end_client() {
    kill "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
}

step "2. Install korvane 1.2-1 and the older korvane-server 1.2-1"
apt-get install -y -q "$debs"/korvane_1.2-1_*.deb "$debs"/korvane-server_1.2-1_*.deb 2>&1 | sed '/^Reading\|^Building/d'
dpkg-query -W korvane korvane-server
grep '^ExecStart=' "$unit"
getent passwd _korvane
ls -ld /var/lib/korvane
echo "-- the demo organization, with the admin command as the service's user"
as_service korvane-server --db /var/lib/korvane/server.db demo
start_server "$work/server-old.log"

step "3. Log in from the installed client, open a device, write $mark into its record and save"
open_device first
# A value of the record grid (the maker or the serial number, below the name and number rows): a
# click, the mark, Return; then 保存数据(&S).
xdotool mousemove --window "$archive" 200 130 click 1
xdotool type --delay 30 "$mark"
xdotool key Return
sleep 1
import -window root "$work/first-archive-edited.png"
xdotool mousemove --window "$archive" 866 15 click 1
sleep 3
# The server's "档案保存成功" in its message box, which has the focus.
import -window root "$work/first-archive-saved.png"
xdotool key Return
end_client
echo "-- the client's log:"
cat "$work/client-first.log"
echo "-- the client's run directory is the user's data folder:"
find "$data" -maxdepth 2 | sort
echo "-- files of the client's next to the program (none expected):"
find /usr/lib/korvane -newer "$data/config/config.ini" -print
echo "-- share action files in the user's data folder (none expected):"
ls "$HOME/.local/share/applications" "$HOME/.local/share/kio" "$HOME/.local/share/nautilus" 2>&1 || true
echo "-- the package's share action:"
ls -l /usr/share/applications/korvane-share.desktop /usr/share/kio/servicemenus/korvane-share.desktop
stop_server "$work/server-old.log"
schema_version

step "4. Upgrade to 1.2-2"
apt-get install -y -q "$debs"/korvane_1.2-2_*.deb "$debs"/korvane-server_1.2-2_*.deb 2>&1 | sed '/^Reading\|^Building/d'
dpkg-query -W korvane korvane-server
grep '^ExecStart=' "$unit"
start_server "$work/server-new.log"
schema_version
device=""
for number in $(as_service korvane-server --config /etc/korvane/server.conf device list | awk -F '\t' '{print $3}'); do
    if as_service korvane-server --config /etc/korvane/server.conf device show "$number" 2>/dev/null | grep -q "$mark"; then
        device=$number
        break
    fi
done
if [ -z "$device" ]; then
    echo "no device's archive holds $mark" >&2
    exit 1
fi
echo "-- the archive of device $device holds $mark; its versions:"
as_service korvane-server --config /etc/korvane/server.conf device history "$device"

step "5. Log in again and find the saved archive"
open_device second
import -window root "$work/second-archive.png"
end_client
cat "$work/client-second.log"
stop_server "$work/server-new.log"

step "6. Purge"
apt-get purge -y -q korvane korvane-server 2>&1 | sed '/^Reading\|^Building/d'
echo "-- files of the packages left on the system (the data folders /var/lib/korvane and the user's stay):"
for path in /usr/bin/korvane /usr/bin/korvane-server /usr/lib/korvane /etc/korvane /usr/share/doc/korvane \
    /usr/share/doc/korvane-server /usr/share/applications/org.korvane.Korvane.desktop \
    /usr/share/applications/korvane-share.desktop /usr/share/kio/servicemenus/korvane-share.desktop \
    /usr/share/metainfo/org.korvane.korvane.metainfo.xml /lib/systemd/system/korvane-server.service \
    /lib/sysusers.d/korvane-server.conf /usr/share/man/man1/korvane.1.gz /usr/share/man/man1/korvane-server.1.gz; do
    if [ -e "$path" ]; then echo "LEFT: $path"; fi
done
find /usr /etc /lib -name '*korvane*' 2>/dev/null | sed 's/^/LEFT: /'
dpkg-query -W korvane korvane-server 2>&1 || true
echo "-- the data folders:"
ls -la /var/lib/korvane "$data"
echo "package check done; screenshots and logs in $work"
