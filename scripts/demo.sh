#!/usr/bin/env bash
# The demo: installs what is missing, builds the server and the client in build/ (Release),
# starts korvane-server with a demo database on 127.0.0.1:20116, and starts the client with a
# demo run directory pointed at it. Closing the client stops the server. The server also serves the
# device pages that QR labels point to on 127.0.0.1:8888 (any free port with --port 0), and the
# demo's labels name 127.0.0.1 as their host.
#
# Without a display (or with --headless) the client runs under Xvfb: the script saves a
# screenshot of its first window, prints the path, and stops both.
#   scripts/demo.sh                 keep the demo database of an earlier run
#   scripts/demo.sh --fresh         start again from a new demo database
#   scripts/demo.sh --port N        listen on another port (20116 when not given; 0: any free one)
#   scripts/demo.sh --headless      the virtual display and the screenshot even with a display
#   scripts/demo.sh --bin DIR       use korvane and korvane-server from DIR as they are built:
#                                   no package install, no build (the tests run the demo so)
#   scripts/demo.sh --demo-dir DIR  the demo database and run directory in DIR (build/demo)
#   scripts/demo.sh --postgres      the server keeps its data in PostgreSQL: a private cluster in
#                                   DIR/pg (scripts/postgres.sh), into which the demo's SQLite
#                                   database is copied and verified (korvane-server migrate) the
#                                   first time; the cluster stops with the demo and keeps its data
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
    echo "usage: scripts/demo.sh [--fresh] [--port N] [--headless] [--bin DIR] [--demo-dir DIR] [--postgres]" >&2
    exit 2
}

fresh=0
port=20116
headless=0
postgres=0
bin=""
demo="$root/build/demo"
while [ $# -gt 0 ]; do
    case "$1" in
        --fresh) fresh=1 ;;
        --headless) headless=1 ;;
        --postgres) postgres=1 ;;
        --port) [ $# -ge 2 ] || usage; port="$2"; shift ;;
        --bin) [ $# -ge 2 ] || usage; bin="$2"; shift ;;
        --demo-dir) [ $# -ge 2 ] || usage; demo="$2"; shift ;;
        *) usage ;;
    esac
    shift
done

if [ -z "$bin" ]; then
    scripts/deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF >/dev/null
    cmake --build build -j "$(nproc)" --target korvane korvane-server
    bin="$root/build/bin"
fi
bin=$(cd "$bin" && pwd)
for program in korvane-server korvane; do
    if [ ! -x "$bin/$program" ]; then
        echo "$bin/$program is missing" >&2
        exit 1
    fi
done

run="$demo/run"
if [ "$fresh" = 1 ]; then
    rm -rf "$demo"
fi
mkdir -p "$run/config"
demo=$(cd "$demo" && pwd)
run="$demo/run"

pids=()
cluster=""
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$cluster" ]; then
        "$root/scripts/postgres.sh" stop --keep "$cluster"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

database="$demo/server.db"
if [ "$postgres" = 1 ]; then
    cluster="$demo/pg"
    address=$("$root/scripts/postgres.sh" start "$cluster")
    database="${address/\/postgres\?/\/korvane?}"
    # The first time: the demo organization made in SQLite, copied into PostgreSQL and verified.
    if [ -z "$(psql "$address" -tAc "SELECT 1 FROM pg_database WHERE datname = 'korvane'")" ]; then
        if [ ! -f "$demo/server.db" ]; then
            "$bin/korvane-server" --db "$demo/server.db" demo >/dev/null
        fi
        psql "$address" -qc "CREATE DATABASE korvane"
        if ! "$bin/korvane-server" migrate --from "$demo/server.db" --to "$database" >"$demo/migrate.log" 2>&1; then
            cat "$demo/migrate.log" >&2
            psql "$address" -qc "DROP DATABASE korvane"
            echo "the demo database was not copied into PostgreSQL" >&2
            exit 1
        fi
        echo "copied $demo/server.db into PostgreSQL and verified it (log $demo/migrate.log)"
    fi
fi

log="$demo/server.log"
web_port=8888
if [ "$port" = 0 ]; then
    web_port=0
fi
"$bin/korvane-server" --listen "127.0.0.1:$port" --db "$database" --demo --web "127.0.0.1:$web_port" >"$log" 2>&1 &
server_pid=$!
pids+=("$server_pid")
for _ in $(seq 1 600); do # up to a minute on a busy machine
    if grep -q '^web on ' "$log" 2>/dev/null; then
        break
    fi
    if ! kill -0 "$server_pid" 2>/dev/null; then
        cat "$log" >&2
        echo "the server did not start (is port $port or $web_port taken?)" >&2
        exit 1
    fi
    sleep 0.1
done
listening=$(grep -m 1 '^listening on ' "$log" || true)
if [ -z "$listening" ]; then
    cat "$log" >&2
    echo "the server did not start" >&2
    exit 1
fi
port=${listening##*:}
web=$(grep -m 1 '^web on ' "$log" || true)
echo "korvane-server: $listening, database $database, log $log"
echo "label pages: http://${web#web on }/up/qr/<page>.html (e.g. sb10001-01)"
echo "demo accounts (password korvane1): admin01 (999999), audit01 (888888), dept01 (10000), unit01 (10001)"

# Point the demo run directory at the server; a configuration of an earlier run that already
# does so is kept with the options chosen in it.
if ! tr -d '\r' 2>/dev/null <"$run/config/config.ini" | grep -qx "port=$port"; then
    printf '[server]\r\nip=127.0.0.1\r\nport=%s\r\n' "$port" >"$run/config/config.ini"
fi
# The demo's labels point at the demo server's pages.
if ! tr -d '\r' 2>/dev/null <"$run/config/config.ini" | grep -qx '\[label\]'; then
    printf '[label]\r\nhost=127.0.0.1\r\n' >>"$run/config/config.ini"
fi
# The user guide that "帮助主题(&H)" opens, in the run directory as in an installation.
if [ -d "$bin/help" ]; then
    rm -rf "$run/help"
    cp -R "$bin/help" "$run/help"
fi

client="$bin/korvane"
if [ -n "${DISPLAY:-}" ] && [ "$headless" = 0 ]; then
    KORVANE_HOME="$run" "$client"
    exit 0
fi

# No display: a virtual one, a screenshot of the client's first window, then the end.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$demo/display" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 1 50); do
    if [ -s "$demo/display" ]; then
        break
    fi
    sleep 0.1
done
display=$(head -n 1 "$demo/display")
export DISPLAY=":$display"
# The virtual display is an X server, whatever platform the caller asked Qt for.
QT_QPA_PLATFORM=xcb KORVANE_HOME="$run" "$client" >"$demo/client.log" 2>&1 &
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
