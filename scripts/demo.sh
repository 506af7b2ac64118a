#!/usr/bin/env bash
# The demo: installs what is missing, builds the server and the client in build/ (Release),
# starts korvane-server with a demo database on 127.0.0.1:20116, and starts the client with a
# demo run directory pointed at it. Closing the client stops the server.
#
# Without a display the client runs under Xvfb: the script saves a screenshot of its first
# window, prints the path, and stops both. When the build has no client yet, the server runs
# alone until Ctrl+C.
#   scripts/demo.sh             keep the demo database of an earlier run
#   scripts/demo.sh --fresh     start again from a new demo database
#   scripts/demo.sh --port N    listen on another port (20116 when not given)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

fresh=0
port=20116
while [ $# -gt 0 ]; do
    case "$1" in
        --fresh) fresh=1 ;;
        --port) port="$2"; shift ;;
        *) echo "usage: scripts/demo.sh [--fresh] [--port N]" >&2; exit 2 ;;
    esac
    shift
done

scripts/deps.sh

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF >/dev/null
targets=(korvane-server)
have_client=0
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^korvane:'; then
    targets+=(korvane)
    have_client=1
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

demo="$root/$build/demo"
run="$demo/run"
[ "$fresh" = 1 ] && rm -rf "$demo"
mkdir -p "$run/config"
# Point the demo run directory at the server; a configuration of an earlier run that already
# does so is kept with the options chosen in it.
if ! tr -d '\r' 2>/dev/null < "$run/config/config.ini" | grep -qx "port=$port"; then
    printf '[server]\r\nip=127.0.0.1\r\nport=%s\r\n' "$port" > "$run/config/config.ini"
fi

pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

log="$demo/server.log"
"$root/$build/bin/korvane-server" --listen "127.0.0.1:$port" --db "$demo/server.db" --demo >"$log" 2>&1 &
server_pid=$!
pids+=("$server_pid")
for _ in $(seq 1 100); do
    grep -q '^listening on ' "$log" 2>/dev/null && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        cat "$log" >&2
        echo "the server did not start (is port $port taken?)" >&2
        exit 1
    fi
    sleep 0.1
done
grep -q '^listening on ' "$log" || { cat "$log" >&2; echo "the server did not start" >&2; exit 1; }
echo "korvane-server: $(grep -m 1 "^listening on " "$log"), database $demo/server.db, log $log"
echo "demo accounts (password korvane1): admin01 (999999), audit01 (888888), dept01 (10000), unit01 (10001)"

if [ "$have_client" = 0 ]; then
    echo "this build has no client yet; the server runs until Ctrl+C"
    wait "$server_pid"
    exit 0
fi

client=("$root/$build/bin/korvane")
if [ -n "${DISPLAY:-}" ]; then
    KORVANE_HOME="$run" "${client[@]}"
    exit 0
fi

# No display: a virtual one, a screenshot of the client's first window, then the end.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$demo/display" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 1 50); do
    [ -s "$demo/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$demo/display")"
KORVANE_HOME="$run" "${client[@]}" >"$demo/client.log" 2>&1 &
client_pid=$!
pids=("$client_pid" "${pids[@]}")
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$client_pid" 2>/dev/null | head -n 1 || true)
if [ -z "$window" ]; then # a window without its process id: look for the caption
    window=$(timeout 10 xdotool search --sync --onlyvisible --name 'Korvane' 2>/dev/null | head -n 1 || true)
fi
if [ -z "$window" ]; then
    cat "$demo/client.log" >&2
    echo "the client showed no window" >&2
    exit 1
fi
sleep 2 # let the client connect and paint its status
shot="$demo/screenshot.png"
import -window "$window" "$shot"
echo "screenshot of the client's first window: $shot"
