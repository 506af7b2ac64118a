#!/usr/bin/env bash
# Takes the README's screenshots from the real client and the demo server under Xvfb, each
# window at the size it really opens with: the login window; the main window logged in as
# admin01 with a unit's devices listed; the archive window of that unit's first device.
# Builds first (build/, Release), unless --bin DIR names programs already built.
# Writes docs/login-window.png, docs/main-window.png, docs/archive-window.png and, through the
# login flow test when it is built, docs/login-window-logged-in.png.
#   scripts/screenshots.sh [--bin DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bin=""
if [ $# -ge 2 ] && [ "$1" = --bin ]; then
    bin=$(cd "$2" && pwd)
elif [ $# -gt 0 ]; then
    echo "usage: scripts/screenshots.sh [--bin DIR]" >&2
    exit 2
fi
if [ -z "$bin" ]; then
    scripts/deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF >/dev/null
    cmake --build build -j "$(nproc)" --target korvane korvane-server
    bin="$root/build/bin"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

"$bin/korvane-server" --listen 127.0.0.1:0 --db "$work/server.db" --demo >"$work/server.log" 2>&1 &
pids+=("$!")
for _ in $(seq 1 300); do
    if grep -q '^listening on ' "$work/server.log"; then break; fi
    sleep 0.1
done
port=$(grep -m 1 '^listening on ' "$work/server.log" | sed 's/.*://')
mkdir -p "$work/run/config"
printf '[server]\r\nip=127.0.0.1\r\nport=%s\r\n' "$port" >"$work/run/config/config.ini"

# A screen large enough for every window's design size.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 1 50); do
    if [ -s "$work/display" ]; then break; fi
    sleep 0.1
done
display=$(head -n 1 "$work/display")
export DISPLAY=":$display"

QT_QPA_PLATFORM=xcb KORVANE_HOME="$work/run" "$bin/korvane" >"$work/client.log" 2>&1 &
pids=("$!" "${pids[@]}")
login=$(timeout 30 xdotool search --sync --onlyvisible --name 'Korvane' | head -n 1)
sleep 2
import -window "$login" docs/login-window.png

# Log in as the administrator.
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool mousemove --window "$login" 160 161 click 1
xdotool type --delay 30 admin01
xdotool mousemove --window "$login" 160 207 click 1
xdotool type --delay 30 korvane1
xdotool key Return
sleep 2
main=$(timeout 20 xdotool search --sync --onlyvisible --name 'Korvane' | tail -n 1)
# Choose the first unit of the first department: the tree's root, then two steps down.
xdotool mousemove --window "$main" 75 64 click 1
xdotool key Home Down Down
sleep 2
import -window "$main" docs/main-window.png

# Open the unit's first device: a double click on the first icon of the device list.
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
import -window "$archive" docs/archive-window.png

# The login window hides once logged in: its logged-in look is drawn by the login flow test.
shots="docs/login-window.png docs/main-window.png docs/archive-window.png"
for tests in build-test build-dev; do
    if [ -x "$tests/bin/login_flow_test" ]; then
        KORVANE_SHOT_DIR="$root/docs" ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
            "$tests/bin/login_flow_test" 'loginReplies:three lines' >/dev/null
        shots="$shots docs/login-window-logged-in.png"
        break
    fi
done
echo "$shots"
