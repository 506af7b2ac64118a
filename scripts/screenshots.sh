#!/usr/bin/env bash
# Takes the README's screenshots from the real client and the demo server under Xvfb:
# the login window, and the main window logged in as admin01 with a unit's devices listed.
# Builds first (build/, Release). Writes docs/login-window.png, docs/login-window-logged-in.png
# and docs/main-window.png.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target korvane korvane-server

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

build/bin/korvane-server --listen 127.0.0.1:0 --db "$work/server.db" --demo >"$work/server.log" 2>&1 &
pids+=("$!")
for _ in $(seq 1 100); do grep -q '^listening on ' "$work/server.log" && break; sleep 0.1; done
port=$(grep -m 1 '^listening on ' "$work/server.log" | sed 's/.*://')
mkdir -p "$work/run/config"
printf '[server]\r\nip=127.0.0.1\r\nport=%s\r\n' "$port" >"$work/run/config/config.ini"

Xvfb -displayfd 3 -screen 0 1100x720x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=$(head -n 1 "$work/display")
export DISPLAY=":$display"

KORVANE_HOME="$work/run" build/bin/korvane >"$work/client.log" 2>&1 &
pids=("$!" "${pids[@]}")
login=$(timeout 30 xdotool search --sync --onlyvisible --name 'Korvane' | head -n 1)
sleep 2
import -window "$login" docs/login-window.png

# Log in as the administrator: the user name box has the focus at start.
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool mousemove --window "$login" 160 161 click 1
xdotool type --delay 30 admin01
xdotool mousemove --window "$login" 160 207 click 1
xdotool type --delay 30 korvane1
xdotool key Return
sleep 2
main=$(timeout 20 xdotool search --sync --onlyvisible --name 'Korvane' | tail -n 1)
xdotool windowsize "$main" 1000 640
sleep 1
# Choose the first unit of the first department: the tree's root, then two steps down.
xdotool mousemove --window "$main" 75 64 click 1
xdotool key Down Down
sleep 2
import -window root -crop 1010x680+45+45 docs/main-window.png
# The login window hides once logged in: its logged-in look is drawn by the login flow test.
if [ -x build-test/bin/login_flow_test ]; then
    KORVANE_SHOT_DIR="$root/docs" ASAN_OPTIONS=detect_leaks=0 build-test/bin/login_flow_test 'loginReplies:three lines' >/dev/null
fi
echo "docs/login-window.png docs/login-window-logged-in.png docs/main-window.png"
