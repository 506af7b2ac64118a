#!/usr/bin/env bash
# A private PostgreSQL 15 cluster for the tests and the demo: it listens on a Unix socket in its
# own folder only (no TCP port), trusts local connections, and is thrown away when stopped.
#   scripts/postgres.sh start [--fresh] [DIR]  starts the cluster in DIR, made there first when DIR
#                                     holds none (or holds one and --fresh is given), and prints
#                                     its address, postgresql://...; DIR defaults to a new
#                                     temporary folder
#   scripts/postgres.sh stop [--keep] DIR  stops the cluster in DIR and removes the folder (with
#                                     --keep: leaves it, to be started again)
#   scripts/postgres.sh address DIR   prints the address of the cluster in DIR
# PostgreSQL refuses to run as root: run as root, the cluster belongs to the user "nobody".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

bin=/usr/lib/postgresql/15/bin
user=korvane # the cluster's own superuser, which the address logs in as
port=5432    # only names the socket file: the cluster has no TCP port

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

address() {
    echo "postgresql://$user@localhost:$port/postgres?host=$1"
}

start() {
    if [ ! -x "$bin/initdb" ]; then
        KORVANE_DEPS_EXTRA="postgresql-15 libqt6sql6-psql" "$here/deps.sh"
    fi
    local fresh=0
    if [ "${1:-}" = --fresh ]; then
        fresh=1
        shift
    fi
    local dir="${1:-}"
    if [ -z "$dir" ]; then
        dir="$(mktemp -d "${TMPDIR:-/tmp}/korvane-pg.XXXXXX")"
    elif [ -d "$dir/data" ] && as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
        if [ "$fresh" = 0 ]; then
            echo "a cluster already runs in $dir" >&2
            exit 1
        fi
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    if [ -n "${1:-}" ] && { [ "$fresh" = 1 ] || [ ! -d "$dir/data" ]; }; then
        rm -rf "$dir"
        mkdir -p "$dir"
    fi
    dir="$(cd "$dir" && pwd)"
    # The socket's path must fit in 107 bytes.
    if [ ${#dir} -gt 90 ]; then
        echo "the folder's path is too long for a socket: $dir" >&2
        exit 1
    fi
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody "$dir"
    fi
    chmod 0755 "$dir"
    if [ ! -d "$dir/data" ]; then
        as_owner "$bin/initdb" -D "$dir/data" -U "$user" --auth=trust --encoding=UTF8 --locale=C --no-sync \
            >"$dir/initdb.log" 2>&1 || {
            cat "$dir/initdb.log" >&2
            exit 1
        }
    fi
    # Throw-away data: no flushing to disk, enough connections for tests in parallel (each
    # server holds two, and every test has servers of its own).
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k $dir -p $port -c fsync=off -c synchronous_commit=off" \
        -o "-c full_page_writes=off -c max_connections=400 -c shared_buffers=64MB" \
        start >/dev/null || {
        cat "$dir/server.log" >&2
        exit 1
    }
    address "$dir"
}

stop() {
    local keep=0
    if [ "${1:-}" = --keep ]; then
        keep=1
        shift
    fi
    local dir="${1:?the folder of the cluster}"
    if [ -d "$dir/data" ]; then
        if [ "$keep" = 1 ]; then
            as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
            return
        fi
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}

case "${1:-}" in
start)
    shift
    start "$@"
    ;;
stop)
    shift
    stop "$@"
    ;;
address) address "$(cd "${2:?the folder of the cluster}" && pwd)" ;;
*)
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
