#!/usr/bin/env bash
# Runs the packed Windows client under Wine against the reference server on loopback, driving
# its windows with xdotool on Xvfb, and checks what it did:
#   - the login window shows (docs/windows-login-window.png);
#   - the share entries are in the prefix's registry, naming the program's own path;
#   - a second start finds the first, asks, and ends;
#   - admin01 logs in and chooses a unit (docs/windows-main-window.png);
#   - a device's archive opens (docs/windows-archive-window.png), cached in the run directory
#     beside the program;
#   - a cell changed and saved reaches the server's copy;
#   - korvane.exe --remove-share-menu removes the share entries;
#   - offered an update, the client downloads it and ends, and the restart script replaces
#     korvane.exe in its folder and starts it.
# The program is unzipped to "C:\用户 程序\Korvane" (blanks and Chinese characters) in a fresh
# private 64-bit prefix with code page 936 (the zh_CN.UTF-8 locale), with the CJK font of this
# machine standing in for the Chinese fonts of Windows. Prints "N passed, N failed".
#   scripts/windows-client-e2e.sh KORVANE-ZIP SERVER-PROGRAM WORK-FOLDER
# Used by scripts/windows-client.sh, which builds both programs.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
zip_file="$1"
server="$2"
work="$3/e2e"
rm -rf "$work"
mkdir -p "$work"

export LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all WINEARCH=win64 WINEPREFIX="$3/wineprefix"
wine=/usr/lib/wine/wine64
program_folder='C:\用户 程序\Korvane'
program="$program_folder\\korvane.exe"
folder="$WINEPREFIX/drive_c/用户 程序/Korvane"
mark="WINE-$(date +%H%M%S)"

passed=0
failed=0
pass() {
    echo "[       OK ] $*"
    passed=$((passed + 1))
}
fail() {
    echo "[  FAILED  ] $*"
    failed=$((failed + 1))
}
check() { # description, command...
    local what="$1"
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

pids=()
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# --- the screen, the prefix, the font ----------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 1 50); do
    if [ -s "$work/display" ]; then break; fi
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

step_start=$SECONDS
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
"$wine" wineboot -i >/dev/null 2>&1
# Windows' Chinese fonts are not here: the machine's CJK font, which Wine finds through
# fontconfig, takes their names, so that what asks for them (Qt's fallback for Chinese text
# among them) gets it.
for face in SimSun NSimSun SimHei "Microsoft YaHei" 宋体 新宋体 黑体 微软雅黑; do
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
        /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
echo "== Wine prefix made in $((SECONDS - step_start)) s"

mkdir -p "$(dirname "$folder")"
python3 -m zipfile -e "$zip_file" "$(dirname "$folder")"

# --- the server ---------------------------------------------------------------------------------
server_pid=""
start_server() { # further options of the server
    : >"$work/server.log"
    "$server" --listen 127.0.0.1:0 --db "$work/server.db" --demo "$@" >>"$work/server.log" 2>&1 &
    server_pid=$!
    pids+=("$server_pid")
    for _ in $(seq 1 300); do
        if grep -q '^listening on ' "$work/server.log"; then break; fi
        sleep 0.1
    done
    port=$(grep -m 1 '^listening on ' "$work/server.log" | sed 's/.*://')
    mkdir -p "$folder/config"
    printf '[server]\r\nip=127.0.0.1\r\nport=%s\r\n' "$port" >"$folder/config/config.ini"
}
start_server

# --- driving the client --------------------------------------------------------------------------
# Each start of the program is a process of its own; it is started from the work folder, so
# that its run directory is its own folder, not the folder it was started in.
client_pid=""
start_client() {
    (cd "$work" && exec "$wine" "$program" >>"$work/client.log" 2>&1) &
    client_pid=$!
    pids+=("$client_pid")
}
shown=()
window=""
# Waits for a window of the client's that was not shown before to be visible, and sets $window
# to its id. Not called in a subshell: it remembers the windows it has handed out.
new_window() { # seconds to wait
    local tries=$(($1 * 5)) candidate
    for _ in $(seq 1 "$tries"); do
        for candidate in $(xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null || true); do
            if ! printf '%s\n' "${shown[@]}" | grep -qx "$candidate"; then
                shown+=("$candidate")
                window=$candidate
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}
# Waits for a visible message box of the client's (a window of its name lower than any of its
# other windows), seen before or not: Wine may show a new box in the window of one gone.
visible_box() { # seconds to wait
    local candidate height
    for _ in $(seq 1 $(($1 * 5))); do
        for candidate in $(xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null || true); do
            height=$(xdotool getwindowgeometry "$candidate" 2>/dev/null | sed -n 's/.*Geometry: [0-9]*x//p')
            if [ "${height:-1000}" -lt 200 ]; then
                window=$candidate
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}
gone_box() { # window, seconds to wait
    for _ in $(seq 1 $(($2 * 5))); do
        if ! xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null | grep -qx "$1"; then return 0; fi
        sleep 0.2
    done
    return 1
}
ended() { # pid, seconds to wait
    for _ in $(seq 1 $(($2 * 5))); do
        if ! kill -0 "$1" 2>/dev/null; then return 0; fi
        sleep 0.2
    done
    return 1
}
shot() { # window, file
    import -window "$1" "$2"
    echo "   screenshot: $2 ($(identify -format '%wx%h' "$2"))"
}
# What the prefix's registry holds as the default value of a key; reg writes in the console's
# code page, 936.
registry_default() { # key
    "$wine" reg query "$1" /ve 2>/dev/null | iconv -f GBK -t UTF-8 | sed -n 's/.*REG_SZ[[:space:]]*//p' | tr -d '\r'
}
share_entry() { # extension
    local type
    type="$(registry_default "HKCR\\.$1")"
    [ -n "$type" ] && registry_default "HKCU\\Software\\Classes\\$type\\shell\\一键分享\\command"
}

echo "== korvane.exe under Wine"
start_client
if new_window 90; then
    login=$window
    pass "the login window shows"
    sleep 3
    shot "$login" "$root/docs/windows-login-window.png"
else
    fail "the login window shows"
    tail -20 "$work/client.log"
    echo "$passed passed, $failed failed"
    exit 1
fi

expected_entry="\"$program\" \"%1\""
for extension in txt jpg; do
    check "the share entry for .$extension is in the registry: $(share_entry "$extension")" \
        test "$(share_entry "$extension")" = "$expected_entry"
done

# A second start finds the first: it asks whether to bring the running one's window to the
# front (程序已运行，是否现在打开窗口？), and ends once answered.
first_pid=$client_pid
start_client
second_pid=$client_pid
client_pid=$first_pid
if new_window 60; then
    question=$window
    shot "$question" "$work/second-start.png"
    xdotool windowactivate --sync "$question" 2>/dev/null || true
    xdotool key --window "$question" Return
    check "a second start asks and ends once answered" ended "$second_pid" 20
else
    fail "a second start asks and ends once answered"
fi
check "the first start still runs" kill -0 "$first_pid"

# Log in as the administrator.
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool mousemove --window "$login" 160 161 click 1
xdotool key ctrl+a
xdotool type --delay 40 admin01
xdotool mousemove --window "$login" 160 207 click 1
xdotool key ctrl+a
xdotool type --delay 40 korvane1
xdotool key Return
if new_window 60; then
    main=$window
    pass "admin01 logs in: the main window shows"
else
    fail "admin01 logs in: the main window shows"
    echo "$passed passed, $failed failed"
    exit 1
fi
sleep 3
# The first unit of the first department: the tree's root, then two steps down.
xdotool mousemove --window "$main" 75 64 click 1
xdotool key Home Down Down
sleep 4
shot "$main" "$root/docs/windows-main-window.png"

# The unit's first device: a double click on the first icon of the device list.
cached_before=$(find "$folder/buffer" -type f 2>/dev/null | wc -l)
xdotool mousemove --window "$main" 205 80 click --repeat 2 --delay 80 1
if new_window 60; then
    archive=$window
    pass "a device's archive window opens"
    sleep 4
    shot "$archive" "$root/docs/windows-archive-window.png"
else
    fail "a device's archive window opens"
    echo "$passed passed, $failed failed"
    exit 1
fi
check "the archive is cached in the run directory beside the program" \
    test "$(find "$folder/buffer" -type f | wc -l)" -gt "$cached_before"

# A value of the record grid (below the name and number rows): a click, the mark, Return; then
# 保存数据(&S), and the server's answer in a message box.
xdotool mousemove --window "$archive" 200 130 click 1
xdotool type --delay 40 "$mark"
xdotool key Return
sleep 1
shot "$archive" "$work/archive-edited.png"
xdotool mousemove --window "$archive" 866 15 click 1
if new_window 30; then
    saved=$window
    sleep 1
    shot "$saved" "$work/archive-saved.png"
    xdotool key --window "$saved" Return
fi
holder=""
for _ in $(seq 1 50); do
    for number in $("$server" --db "$work/server.db" device list 10001 | awk -F '\t' '{print $3}'); do
        if "$server" --db "$work/server.db" device show "$number" 2>/dev/null | grep -q "$mark"; then
            holder=$number
        fi
    done
    if [ -n "$holder" ]; then break; fi
    sleep 0.2
done
check "the change is in the server's copy (device ${holder:-none} holds $mark)" test -n "$holder"
check "the run directory is the program's folder (config.ini, the credential store)" \
    test -e "$folder/config/user.mdb"
kill "$client_pid" 2>/dev/null || true
ended "$client_pid" 20 || true

# The share entries go again, with the program's own command.
"$wine" "$program" --remove-share-menu >"$work/remove-share-menu.log" 2>&1 || true
# The program writes in the console's code page, 936.
iconv -f GBK -t UTF-8 "$work/remove-share-menu.log" || cat "$work/remove-share-menu.log"
for extension in txt jpg; do
    check "korvane.exe --remove-share-menu removed the entry for .$extension" test -z "$(share_entry "$extension")"
done

# --- the update ---------------------------------------------------------------------------------
# The server offers a newer program: this one with bytes appended, so that it is told apart.
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
mkdir -p "$work/updates"
cp "$folder/korvane.exe" "$work/updates/korvane.exe"
printf 'update %s\n' "$mark" >>"$work/updates/korvane.exe"
start_server --updates "$work/updates" --version v9.9
start_client
updating_pid=$client_pid
# 发现新版本 (OK), the download, then 更新成功 (OK): the client ends, the script replaces it.
for step in offer success; do
    if ! visible_box 60; then
        fail "the update's $step is shown"
        break
    fi
    sleep 1
    shot "$window" "$work/update-$step.png"
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" Return
    gone_box "$window" 10 || true
done
check "the client ends after the update is downloaded" ended "$updating_pid" 30
replaced=no
for _ in $(seq 1 300); do
    if cmp -s "$folder/korvane.exe" "$work/updates/korvane.exe"; then
        replaced=yes
        break
    fi
    sleep 0.2
done
check "the restart script replaced korvane.exe in its folder" test "$replaced" = yes
# The replaced program starts: once the old one has ended, any window of the client's is its
# (its login window, or its offer of the same update, left unanswered so that nothing is
# downloaded again).
started_again=no
for _ in $(seq 1 300); do
    if [ -n "$(xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null || true)" ]; then
        started_again=yes
        break
    fi
    sleep 0.2
done
check "the replaced program starts" test "$started_again" = yes
gone() { # file, seconds to wait
    for _ in $(seq 1 $(($2 * 5))); do
        if [ ! -e "$1" ]; then return 0; fi
        sleep 0.2
    done
    return 1
}
check "the restart script is gone" gone "$folder/Restart.bat" 20
check "the downloaded file is gone" gone "$folder/up.tem" 5

echo "== under Wine in $((SECONDS - step_start)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
