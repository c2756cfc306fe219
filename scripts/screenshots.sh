#!/usr/bin/env bash
# Takes the pictures of a print run's windows in docs/screenshots/: the progress windows tiled,
# the retry prompt of a printer that cannot be reached, the next-file question after a Cancel,
# and the result window with sent, cancelled and refused rows; then the windows of a device search
# (the searching window, the search settings window and the printer selection window), shown by
# the dialog gallery on sample contents, since a real search would broadcast on the machine's
# networks; and, by the gallery too, the main window with files and printers, the print options
# window, the version window and the supported-model window. Last, when Thunar is installed,
# the program's entry in the file manager's context menu on a PDF file.
#
# The real program runs on a temporary installation, with the desktop windows on a virtual X
# screen (Xvfb) under a small window manager (openbox) so that the windows wear their frames,
# and prints on virtual printers on loopback addresses of their own (127.0.0.71 to 127.0.0.74).
# A person's presses are made with xdotool; the pictures are taken with ImageMagick.
#
# Packages beyond the build's (CI does not run this script):
#   apt-get install --no-install-recommends openbox xdotool x11-utils
# and, for the file manager's menu (skipped without it):
#   apt-get install --no-install-recommends thunar
# Usage: scripts/screenshots.sh [OUTPUT_DIR]   (default docs/screenshots)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${1:-$top/docs/screenshots}
for tool in Xvfb openbox xdotool xwininfo xprop import convert socat; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (see the header)" >&2; exit 2; }
done
ninja -C "$build" -j2 PDV printer-sim dialog-gallery

work=$(mktemp -d /tmp/pdv-shots.XXXXXX)
mkdir -p "$work/inst" "$work/jobs" "$work/config/Prindova" "$work/run" "$out"
chmod 700 "$work/config/Prindova" "$work/run"
# shellcheck source=scripts/virtual-desktop.sh
. "$top/scripts/virtual-desktop.sh"
end_on_exit "$work"
start_virtual_desktop 90 "$work"

# Three printers that take data slowly, so that their windows stay up, and one whose print
# port refuses every connection.
"$build/tools/printer-sim/printer-sim" --output "$work/jobs" --control "$work/sim.sock" \
    --set read-rate=50000 \
    --printer "front=127.0.0.71" --set description=LX500 --set "location=Front desk" --set disks=3 \
    --printer "office=127.0.0.72" --set description=LX500 --set "location=Office 2" --set disks=3 \
    --printer "small=127.0.0.73" --set description=MX100 --set "location=Mail room" \
    --printer "off=127.0.0.74" --set description=LX500 --set "location=Archive" --set print=refuse \
    >"$work/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q READY "$work/sim.out" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$work/sim.out" || { cat "$work/sim.out" >&2; exit 1; }
sim() { echo "$*" | socat - "UNIX-CONNECT:$work/sim.sock" >/dev/null; }

# The installation: the program and the sample files; the result window stays until closed.
cp "$build/src/PDV" "$work/inst/"
cp "$top"/dist/* "$work/inst/"
sed -i 's/^AutoCloseTime=.*/AutoCloseTime=0/' "$work/inst/PDV.ini"
{
    printf '[PDV]\nPrinterNum=number:4\nCopies=number:1\nCopyMode=text:TRUE\nShowDialog=text:FALSE\n'
    printf 'ProgressAutoClose=text:TRUE\n'
    n=0
    for printer in "Acme LX500|Front desk|127.0.0.71" "Acme LX500|Office 2|127.0.0.72" \
        "Acme MX100|Mail room|127.0.0.73" "Acme LX500|Archive|127.0.0.74"; do
        IFS='|' read -r model location address <<<"$printer"
        printf '\n[PDV\\Printer%02d]\nModel Name=text:%s\nLocation=text:%s\nKindPort=number:0\n' \
            "$n" "$model" "$location"
        printf 'IP address=text:%s\nOutPut=text:TRUE\nPrnCopies=number:1\n' "$address"
        n=$((n + 1))
    done
} >"$work/config/Prindova/PDV.conf"
chmod 600 "$work/config/Prindova/PDV.conf"

# A large report (the sample PDF padded), a picture and a printer-language file.
{ cat "$top/samples/sample.pdf"; head -c 3000000 /dev/zero | tr '\0' ' '; } >"$work/quarterly-report.pdf"
cp "$top/samples/sample.jpg" "$work/photo.jpg"
cp "$top/samples/sample.pcl" "$work/letter.pcl"

# Run from the installation folder: the retry prompt still finds its language file by a bare
# name, relative to the current folder.
(cd "$work/inst" && XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" PDV_UI=qt \
    QT_QPA_PLATFORM=xcb PDV_KEYRING=off \
    "$work/inst/PDV" "$work/quarterly-report.pdf" "$work/photo.jpg" "$work/letter.pcl" \
    </dev/null >"$work/pdv.out" 2>&1) &
pids+=($!)

# Waits until a visible window's title matches the pattern; prints its id.
wait_window() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    echo "screenshots: no window '$1'" >&2
    cat "$work/pdv.out" >&2
    return 1
}
# Saves the screen, cut to the area holding the windows given with their frames and a margin.
shot_around() {
    local file=$1 margin=$2 id X Y W H x0=100000 y0=100000 x1=0 y1=0
    shift 2
    for id in "$@"; do
        X=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left X: *//p')
        Y=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left Y: *//p')
        W=$(xwininfo -id "$id" | sed -n 's/.*Width: *//p')
        H=$(xwininfo -id "$id" | sed -n 's/.*Height: *//p')
        [ "$X" -lt "$x0" ] && x0=$X
        # The title bar lies above the client area.
        [ "$((Y - 20))" -lt "$y0" ] && y0=$((Y - 20))
        [ "$((X + W))" -gt "$x1" ] && x1=$((X + W))
        [ "$((Y + H))" -gt "$y1" ] && y1=$((Y + H))
    done
    x0=$((x0 - margin)); y0=$((y0 - margin)); x1=$((x1 + margin)); y1=$((y1 + margin))
    [ $x0 -lt 0 ] && x0=0
    [ $y0 -lt 0 ] && y0=0
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "$((x1 - x0))x$((y1 - y0))+${x0}+${y0}" +repage "$out/$file"
    echo "  $out/$file"
}
# Saves the screen, cut to one window with its frame and a margin around it (24 by default).
shot() { shot_around "$1" "${3:-24}" "$2"; }

echo "== progress windows"
wait_window "127.0.0.71" >/dev/null
wait_window "127.0.0.72" >/dev/null
prompt=$(wait_window "^Prindova$")
sleep 2
import -window root "$out/progress-windows.png"
echo "  $out/progress-windows.png"

echo "== retry prompt"
shot retry-prompt.png "$prompt" 40

echo "== next-file question"
office=$(wait_window "127.0.0.72")
xdotool windowactivate --sync "$office"
# Cancel has the focus: the space bar presses it.
xdotool key space
sleep 1.5
shot next-file-question.png "$office" 60
# No (Esc): the office printer's other files are cancelled.
xdotool key Escape
sleep 0.5
# The unreachable printer's run is cancelled from its prompt.
xdotool windowactivate --sync "$prompt"
xdotool key Escape

echo "== result window"
sim "SET * read-rate 0"
result=$(wait_window "Result")
# Every printer done: no progress window left.
for _ in $(seq 300); do
    xdotool search --onlyvisible --name "Printting" >/dev/null 2>&1 || break
    sleep 0.1
done
sleep 1
xdotool windowactivate --sync "$result"
sleep 0.5
shot result-window.png "$result" 30
xdotool key Escape

gallery() {
    PDV_UI=qt QT_QPA_PLATFORM=xcb "$build/tools/dialog-gallery/dialog-gallery" --window "$@" \
        </dev/null >"$work/pdv.out" 2>&1 &
    pids+=($!)
}
echo "== searching window"
# The sample search lets five seconds pass: the bar and the animation are under way at two.
gallery IDD_SEARCHING
searching=$(wait_window "^Device searching$")
sleep 2
shot searching-window.png "$searching" 30

echo "== search settings window"
gallery IDD_SEARCHSETTING
settings=$(wait_window "^Search settings$")
xdotool windowactivate --sync "$settings"
sleep 0.5
shot search-settings-window.png "$settings" 30
xdotool key Escape

echo "== printer selection window"
# It searches as it opens (the sample search lets two seconds pass), then lists what it found
# below the printer already chosen.
gallery IDD_SELECT_PRINTER
selection=$(wait_window "Select Printers$")
sleep 4
xdotool windowactivate --sync "$selection"
sleep 0.5
shot selection-window.png "$selection" 30
xdotool key Escape

# Shows a window of the gallery, takes its picture and closes it (with Esc, or the key given);
# the gallery gets the arguments after these.
gallery_shot() {
    local window=$1 title=$2 file=$3 key=${4:-Escape} id
    shift 4 2>/dev/null || shift $#
    gallery "$window" "$@"
    id=$(wait_window "$title")
    xdotool windowactivate --sync "$id"
    sleep 0.5
    shot "$file" "$id" 30
    xdotool key "$key"
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "screenshots: the window '$title' did not close" >&2
    return 1
}
echo "== main window"
# Three files of a user's folder. Esc does nothing on the main window; the window manager's
# Alt+F4 is its close box.
mkdir -p "$work/Documents"
cp "$top/samples/sample.pdf" "$work/Documents/quarterly-report.pdf"
cp "$top/samples/sample-g4-le.tif" "$work/Documents/signed-contract.tif"
cp "$top/samples/sample.jpg" "$work/Documents/site-photo.jpg"
gallery_shot IDD_PRINDOVA_DIALOG "^Prindova$" main-window.png alt+F4 \
    "$work/Documents/quarterly-report.pdf" "$work/Documents/signed-contract.tif" \
    "$work/Documents/site-photo.jpg"
echo "== options window"
gallery_shot IDD_PRINDOVA_OPTION "^Option$" options-window.png
echo "== version window"
gallery_shot IDD_ABOUTBOX "^Version information on Prindova$" version-window.png
echo "== supported-model window"
gallery_shot IDD_SUPPORT_MODEL "^Suppor Model$" model-list-window.png

echo "== file manager's menu"
# The ids of Thunar's visible windows, its menus included.
thunar_windows() { xdotool search --onlyvisible --class Thunar 2>/dev/null || true; }
file_manager_menu() {
    # A user of its own: the entry registered for that user, copied into Thunar's custom actions
    # as the README says, and a folder with a PDF file and a file the program does not print.
    local fm=$work/fm
    local home=$fm/home
    mkdir -p "$home/.config/Thunar" "$home/Documents" "$fm/run"
    chmod 700 "$fm/run"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        "$build/src/PDV" --register-menu --user >"$fm/register.out" 2>&1 ||
        { cat "$fm/register.out" >&2; return 1; }
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<actions>'
        cat "$home/.local/share/prindova/"*.uca.xml
        echo '</actions>'
    } >"$home/.config/Thunar/uca.xml"
    cp "$top/samples/sample.pdf" "$home/Documents/sample.pdf"
    echo "Call the printer's supplier on Monday." >"$home/Documents/notes.txt"
    # Thunar warns in its window when run by root: as root, it runs as nobody.
    local as=()
    if [ "$(id -u)" = 0 ]; then
        chmod 711 "$work"
        chown -R nobody:nogroup "$fm"
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    # Its own session bus and runtime folder, so that no Thunar already running is asked to open
    # the folder; local files only (no network locations, no mounts).
    (cd "$fm" && env HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$fm/run" \
        GIO_USE_VFS=local NO_AT_BRIDGE=1 "${as[@]}" \
        dbus-run-session -- thunar "$home/Documents" </dev/null >"$fm/thunar.out" 2>&1) &
    local thunar_pid=$!
    pids+=("$thunar_pid")
    local window
    window=$(wait_window "^Documents - Thunar$") || { cat "$fm/thunar.out" >&2; return 1; }
    xdotool windowactivate --sync "$window"
    sleep 1
    # Typing a name selects the file; Esc closes the search box it opens, keeping the selection.
    xdotool type --delay 50 sample.pdf
    sleep 0.5
    xdotool key Escape
    for _ in $(seq 50); do [ "$(thunar_windows | wc -l)" = 1 ] && break; sleep 0.1; done
    xdotool key shift+F10
    local menu=
    for _ in $(seq 50); do
        menu=$(thunar_windows | grep -vx "$window" | head -1) || true
        [ -n "$menu" ] && break
        sleep 0.1
    done
    [ -n "$menu" ] || { echo "screenshots: no context menu in Thunar" >&2; return 1; }
    sleep 0.5
    shot_around file-manager-menu.png 24 "$window" "$menu"
    xdotool key Escape
    xdotool key ctrl+w
    for _ in $(seq 50); do kill -0 "$thunar_pid" 2>/dev/null || return 0; sleep 0.1; done
    echo "screenshots: Thunar did not close" >&2
    return 1
}
if command -v thunar >/dev/null && command -v dbus-run-session >/dev/null; then
    file_manager_menu
else
    echo "  skipped: thunar (or dbus-run-session) is not installed (see the header)"
fi
echo "== done"
