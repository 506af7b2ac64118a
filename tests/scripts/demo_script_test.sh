#!/usr/bin/env bash
# Runs scripts/demo.sh in its no-display mode against the programs of this build (nothing is
# installed or built): the client must start, its first window in the screenshot must be the
# login window, and the client must reach the demo server.
#   demo_script_test.sh BIN_DIR WORK_DIR
set -euo pipefail
bin=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
    echo "FAIL: $*" >&2
    for file in "$work/client.log" "$work/server.log"; do
        if [ -f "$file" ]; then
            echo "== $file" >&2
            tail -n 40 "$file" >&2
        fi
    done
    exit 1
}

output=$("$root/scripts/demo.sh" --headless --fresh --port 0 --bin "$bin" --demo-dir "$work") ||
    fail "scripts/demo.sh ended with status $?"
echo "$output"
shot=$(sed -n "s/^screenshot of the client's first window: //p" <<<"$output")
if [ -z "$shot" ] || [ ! -f "$shot" ]; then
    fail "the demo saved no screenshot"
fi
size=$(identify -format '%wx%h' "$shot")
[ "$size" = 306x347 ] || fail "the screenshot is $size, not the login window (306x347)"
grep -q 'connected$' "$work/server.log" || fail "the client did not connect to the demo server"
[ -f "$work/run/help/index.html" ] || fail "the user guide is not in the demo run directory"
echo "the demo started the client; its login window is in $shot"
