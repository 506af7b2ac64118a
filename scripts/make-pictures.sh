#!/usr/bin/env bash
# Draws the client's small pictures with ImageMagick into src/resources/pictures/. The results
# are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=src/resources/pictures
mkdir -p "$out"
font=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei')

# A plug: body, two prongs and a cord, in the given colour.
plug() { # colour file
    convert -size 20x20 xc:none -fill "$1" -stroke "$1" \
        -draw "roundrectangle 6,6 15,14 2,2" \
        -draw "rectangle 8,1 9,6" -draw "rectangle 12,1 13,6" \
        -draw "rectangle 10,14 11,19" "$2"
}
plug '#2e9d3a' /tmp/plug1.png
plug '#3fc24d' /tmp/plug2.png
plug '#7be085' /tmp/plug3.png
convert -dispose background -delay 25 -loop 0 /tmp/plug1.png /tmp/plug2.png /tmp/plug3.png "$out/status-connected.gif"
plug '#9a9a9a' "$out/status-not-connected.gif"

check() { # colour file
    convert -size 20x20 xc:none -fill none -stroke "$1" -strokewidth 3 \
        -draw "polyline 3,10 8,15 17,4" "$2"
}
check '#21a336' "$out/status-logged-in.gif"
check '#9a9a9a' "$out/status-logged-out.gif"

button() { # colour text file
    convert -size 75x38 "xc:$1" -font "$font" -pointsize 16 -fill white -gravity center \
        -annotate +0+0 "$2" "$3"
}
button '#14a0a0' '登录' "$out/button-login.gif"
button '#0b7272' '登录' "$out/button-login-hot.gif"
button '#ee6f9a' '注销' "$out/button-logout.gif"
button '#c2456f' '注销' "$out/button-logout-hot.gif"

# Status bar: a document with a magnifier, then a green, an orange and a red person.
convert -size 16x16 xc:none -fill white -stroke '#555555' -draw "rectangle 2,1 10,14" \
    -fill none -stroke '#1f5fbf' -strokewidth 2 -draw "circle 10,9 13,9" -draw "line 12,12 15,15" \
    "$out/bar-search.gif"
person() { # colour file
    convert -size 16x16 xc:none -fill "$1" -stroke "$1" -draw "circle 8,4 8,1" \
        -draw "roundrectangle 3,8 12,15 3,3" "$2"
}
person '#2aa336' "$out/bar-person-green.gif"
person '#f08a1c' "$out/bar-person-orange.gif"
person '#d9302c' "$out/bar-person-red.gif"

# The device list's item picture: a small cabinet.
convert -size 32x32 xc:none -fill '#3b7dd8' -stroke '#1d4f99' -draw "roundrectangle 4,3 27,28 3,3" \
    -fill '#d8e6fa' -stroke none -draw "rectangle 8,7 23,12" -draw "rectangle 8,15 23,20" \
    -fill '#7fe07f' -draw "circle 22,25 23,25" "$out/device.png"
ls -la "$out"

# The program's icon (windows, tray) and the banner at the main window's top right.
convert -size 64x64 xc:none -fill '#14a0a0' -draw "roundrectangle 2,2 61,61 14,14" \
    -font DejaVu-Sans-Bold -pointsize 40 -fill white -gravity center -annotate +0+1 "K" "$out/app-icon.png"
convert -size 159x45 xc:none -fill '#0b7272' -font DejaVu-Sans-Bold -pointsize 22 -gravity east \
    -annotate +8+0 "Korvane" \( "$out/app-icon.png" -resize 30x30 \) -gravity west -geometry +14+0 \
    -composite "$out/banner.png"
