#!/usr/bin/env bash
# --version and --help of both programs answer on standard output with status 0 on a terminal
# without any display: no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, and a HOME where nothing
# may be created.
#   terminal_options_test.sh PROGRAM EXPECTED-VERSION-LINE
set -euo pipefail
program=$1
version_line=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 500 "$home"

run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_DATA_HOME="$home/data" \
        XDG_CONFIG_HOME="$home/config" "$program" "$@"
}

for option in --version --help; do
    if ! output=$(run "$option" 2>"$home.err"); then
        echo "FAIL: $program $option ended with a non-zero status: $(cat "$home.err")" >&2
        rm -f "$home.err"
        exit 1
    fi
    rm -f "$home.err"
    case $option in
    --version) expected=$version_line ;;
    --help) expected="usage:*--version*" ;;
    esac
    # shellcheck disable=SC2053 # the expected text is a pattern
    if [[ $output != $expected ]]; then
        echo "FAIL: $program $option printed: $output" >&2
        exit 1
    fi
done
if [ -n "$(ls -A "$home")" ]; then
    echo "FAIL: $program created files in HOME: $(ls -A "$home")" >&2
    exit 1
fi
echo "ok: $program answers --version and --help without a display"
