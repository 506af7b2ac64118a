#!/usr/bin/env bash
# Draws the client's small pictures with ImageMagick into src/resources/pictures/, each twice:
# "name.ext" and "name@2x.ext", the same drawing with twice the pixels for screens scaled by 2.
# The results are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=src/resources/pictures
mkdir -p "$out"
font=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every drawing is made in the coordinates of the plain picture; "scale $s,$s" doubles it
# (outlines included) for the @2x one.
for s in 1 2; do
    at=""
    if [ "$s" = 2 ]; then
        at="@2x"
    fi
    px() { echo $(($1 * s)); }

    # A plug: body, two prongs and a cord, in the given colour.
    plug() { # colour file
        convert -size "$(px 20)x$(px 20)" xc:none -fill "$1" -stroke "$1" \
            -draw "scale $s,$s roundrectangle 6,6 15,14 2,2" \
            -draw "scale $s,$s rectangle 8,1 9,6" -draw "scale $s,$s rectangle 12,1 13,6" \
            -draw "scale $s,$s rectangle 10,14 11,19" "$2"
    }
    plug '#2e9d3a' "$work/plug1.png"
    plug '#3fc24d' "$work/plug2.png"
    plug '#7be085' "$work/plug3.png"
    convert -dispose background -delay 25 -loop 0 "$work/plug1.png" "$work/plug2.png" "$work/plug3.png" \
        "$out/status-connected$at.gif"
    plug '#9a9a9a' "$out/status-not-connected$at.gif"

    check() { # colour file
        convert -size "$(px 20)x$(px 20)" xc:none -fill none -stroke "$1" -strokewidth "$(px 3)" \
            -draw "scale $s,$s polyline 3,10 8,15 17,4" "$2"
    }
    check '#21a336' "$out/status-logged-in$at.gif"
    check '#9a9a9a' "$out/status-logged-out$at.gif"

    button() { # colour text file
        convert -size "$(px 75)x$(px 38)" "xc:$1" -font "$font" -pointsize "$(px 16)" -fill white -gravity center \
            -annotate +0+0 "$2" "$3"
    }
    button '#14a0a0' '登录' "$out/button-login$at.gif"
    button '#0b7272' '登录' "$out/button-login-hot$at.gif"
    button '#ee6f9a' '注销' "$out/button-logout$at.gif"
    button '#c2456f' '注销' "$out/button-logout-hot$at.gif"

    # Status bar: a document with a magnifier, then a green, an orange and a red person.
    convert -size "$(px 16)x$(px 16)" xc:none -fill white -stroke '#555555' -draw "scale $s,$s rectangle 2,1 10,14" \
        -fill none -stroke '#1f5fbf' -strokewidth "$(px 2)" -draw "scale $s,$s circle 10,9 13,9" \
        -draw "scale $s,$s line 12,12 15,15" "$out/bar-search$at.gif"
    person() { # colour file
        convert -size "$(px 16)x$(px 16)" xc:none -fill "$1" -stroke "$1" -draw "scale $s,$s circle 8,4 8,1" \
            -draw "scale $s,$s roundrectangle 3,8 12,15 3,3" "$2"
    }
    person '#2aa336' "$out/bar-person-green$at.gif"
    person '#f08a1c' "$out/bar-person-orange$at.gif"
    person '#d9302c' "$out/bar-person-red$at.gif"

    # The device list's item picture: a small cabinet.
    convert -size "$(px 32)x$(px 32)" xc:none -fill '#3b7dd8' -stroke '#1d4f99' \
        -draw "scale $s,$s roundrectangle 4,3 27,28 3,3" \
        -fill '#d8e6fa' -stroke none -draw "scale $s,$s rectangle 8,7 23,12" -draw "scale $s,$s rectangle 8,15 23,20" \
        -fill '#7fe07f' -draw "scale $s,$s circle 22,25 23,25" "$out/device$at.png"

    # The program's icon (windows, tray) and the banner at the main window's top right.
    convert -size "$(px 64)x$(px 64)" xc:none -fill '#14a0a0' -draw "scale $s,$s roundrectangle 2,2 61,61 14,14" \
        -font DejaVu-Sans-Bold -pointsize "$(px 40)" -fill white -gravity center -annotate "+0+$(px 1)" "K" \
        "$out/app-icon$at.png"
    convert -size "$(px 159)x$(px 45)" xc:none -fill '#0b7272' -font DejaVu-Sans-Bold -pointsize "$(px 22)" \
        -gravity east -annotate "+$(px 8)+0" "Korvane" \( "$out/app-icon$at.png" -resize "$(px 30)x$(px 30)" \) \
        -gravity west -geometry "+$(px 14)+0" -composite "$out/banner$at.png"
done
ls -la "$out"
