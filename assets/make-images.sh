#!/usr/bin/env bash
# Draws every picture the windows show (program icon, copies pictures, arrows, the two
# animations) into assets/images. The PNGs are committed; run this again after changing a drawing.
# Needs ImageMagick 6 (convert) and the DejaVu fonts.
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/images"
mkdir -p "$out"
font=DejaVu-Sans-Bold

# The program icon: a printer with a sheet coming out and a blue band.
icon() {
    local size=$1
    convert -size 48x48 xc:none \
        -fill '#f4f4f4' -stroke '#606060' -strokewidth 1.5 -draw 'rectangle 14,3 34,20' \
        -stroke '#9aa7b8' -strokewidth 1.2 -draw 'line 18,9 30,9' -draw 'line 18,13 30,13' \
        -fill '#5b6573' -stroke '#343a42' -strokewidth 1.5 -draw 'roundrectangle 4,17 44,38 4,4' \
        -fill '#2f6fd0' -stroke none -draw 'rectangle 5,29 43,33' \
        -fill '#ffffff' -stroke '#606060' -strokewidth 1.2 -draw 'rectangle 12,34 36,45' \
        -fill '#7ee07e' -stroke none -draw 'circle 38,23 40,23' \
        -resize "${size}x${size}" "$out/app-icon-$size.png"
}
for size in 16 32 48; do icon "$size"; done

# One sheet with a page number, appended to the array `draw`, for the copies pictures. A later
# sheet lies on the one before and leaves its left part, with the number, in view.
sheet() {  # x y number
    local x=$1 y=$2 n=$3
    draw+=(-fill '#ffffff' -stroke '#505050' -strokewidth 1 -draw "rectangle $x,$y $((x + 13)),$((y + 20))"
           -fill '#2f6fd0' -stroke none -pointsize 9 -font "$font" -draw "text $((x + 2)),$((y + 9)) '$n'")
}
# Sets of sheets side by side: "1 2 3" twice when collated, "1 1", "2 2", "3 3" when not.
copies() {  # file, then one word of page numbers per set
    local file=$1 draw=() x=3
    shift
    for set in "$@"; do
        local i
        for ((i = 0; i < ${#set}; i++)); do
            sheet "$x" $((8 + i * 4)) "${set:i:1}"
            x=$((x + 9))
        done
        x=$((x + 10))
    done
    convert -size 84x40 xc:none "${draw[@]}" "$out/$file"
}
copies copies-uncollated.png 11 22 33
copies copies-collated.png 123 123

# Arrows of the move up and move down buttons.
convert -size 16x16 xc:none -fill '#2d3a4a' -draw 'polygon 8,2 14,10 10,10 10,14 6,14 6,10 2,10' \
    "$out/arrow-up.png"
convert "$out/arrow-up.png" -flip "$out/arrow-down.png"

# Sending: a computer on the left, a printer on the right and a sheet travelling between them.
send_frame() {  # file [sheet-x]
    local file=$1 draw=()
    if [ $# -ge 2 ]; then
        local sx=$2
        draw=(-fill '#ffffff' -stroke '#2f6fd0' -strokewidth 1.5
              -draw "rectangle $sx,12 $((sx + 12)),28" -stroke '#9aa7b8' -strokewidth 1
              -draw "line $((sx + 3)),17 $((sx + 9)),17" -draw "line $((sx + 3)),21 $((sx + 9)),21")
    fi
    convert -size 104x48 xc:none \
        -fill '#5b6573' -stroke '#343a42' -strokewidth 1.5 -draw 'rectangle 4,8 30,28' \
        -fill '#a9d2ff' -stroke none -draw 'rectangle 7,11 27,25' \
        -fill '#5b6573' -draw 'rectangle 13,29 21,33' -draw 'rectangle 8,34 26,36' \
        -fill '#f4f4f4' -stroke '#606060' -strokewidth 1.2 -draw 'rectangle 80,6 94,16' \
        -fill '#5b6573' -stroke '#343a42' -strokewidth 1.5 -draw 'roundrectangle 72,15 100,34 3,3' \
        -fill '#2f6fd0' -stroke none -draw 'rectangle 73,26 99,29' \
        -fill '#ffffff' -stroke '#606060' -strokewidth 1 -draw 'rectangle 78,35 94,42' \
        -stroke '#b0b0b0' -strokewidth 1 -draw 'line 34,40 68,40' \
        "${draw[@]}" "$out/$file"
}
send_frame send-idle.png
for frame in 0 1 2 3 4 5 6 7; do send_frame "send-$frame.png" $((34 + frame * 4)); done

# Searching: a printer with a magnifying glass circling it, six places round the circle.
for frame in 0 1 2 3 4 5; do
    read -r cx cy < <(awk -v f="$frame" 'BEGIN { a = f * 3.14159265 / 3 - 1.5708;
        printf "%d %d\n", 24 + 13 * cos(a), 24 + 13 * sin(a) }')
    convert -size 48x48 xc:none \
        -fill '#f4f4f4' -stroke '#606060' -strokewidth 1 -draw 'rectangle 18,14 30,22' \
        -fill '#5b6573' -stroke '#343a42' -strokewidth 1.2 -draw 'roundrectangle 12,21 36,33 2,2' \
        -fill '#2f6fd0' -stroke none -draw 'rectangle 13,28 35,30' \
        -stroke '#343a42' -strokewidth 3 -draw "line $((cx + 5)),$((cy + 5)) $((cx + 10)),$((cy + 10))" \
        -fill '#cfe6ff80' -stroke '#343a42' -strokewidth 2 -draw "circle $cx,$cy $((cx + 7)),$cy" \
        "$out/search-$frame.png"
done

# Same drawing, same bytes: no time stamps, 8 bits per channel.
mogrify -strip -depth 8 -define png:exclude-chunk=date,time "$out"/*.png
