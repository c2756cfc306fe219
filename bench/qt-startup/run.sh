#!/usr/bin/env bash
# Start-up to the main window drawn on the desktop, whole process, against an empty Qt window of
# the same size (bench/README.md, "Desktop start-up").
#
# A virtual X screen (Xvfb) under a small window manager (openbox), as scripts/screenshots.sh
# uses. The program runs on a temporary installation (the program and the files of dist/), with
# a settings folder of its own holding two network
# printers (so no search runs) and "show this window prior to printing" on, and gets two sample
# files: the way on opens the main window at once. Nothing is sent anywhere: the main window
# asks no printer anything, and the printers' addresses are loopback ones nobody holds.
#
# Both programs end as soon as their first window is drawn (PDV_EXIT_WHEN_DRAWN, the same code in
# both); bench_qt_startup starts them in turn and prints medians and the pairwise ratio.
# Usage: bench/qt-startup/run.sh [BUILD_DIR] [RUNS]   (defaults build/ and 40)
set -euo pipefail
# A desktop session has a message bus; without one Qt starts dbus-launch in every run.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- "$0" "$@"
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${2:-40}
for tool in Xvfb openbox xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 2; }
done
ninja -C "$build" -j2 PDV bench_empty_window bench_qt_startup >/dev/null

work=$(mktemp -d /tmp/pdv-qt-startup.XXXXXX)
mkdir -p "$work/inst" "$work/config/Prindova" "$work/run" "$work/files"
chmod 700 "$work/config/Prindova" "$work/run"
# shellcheck source=scripts/virtual-desktop.sh
. "$top/scripts/virtual-desktop.sh"
end_on_exit "$work"
start_virtual_desktop 80 "$work"

cp "$build/src/PDV" "$work/inst/"
cp "$top"/dist/* "$work/inst/"
cp "$top/samples/sample.pdf" "$top/samples/sample.jpg" "$work/files/"
cat >"$work/config/Prindova/PDV.conf" <<'CONF'
[PDV]
PrinterNum=number:2
Copies=number:1
CopyMode=text:TRUE
ShowDialog=text:TRUE
PasswordInKeyring=text:FALSE

[PDV\Printer00]
Model Name=text:Acme LX500
Location=text:Bench room 1
KindPort=number:0
IP address=text:127.0.0.2
OutPut=text:TRUE
PrnCopies=number:1

[PDV\Printer01]
Model Name=text:Acme MX100
Location=text:Bench room 2
KindPort=number:0
IP address=text:127.0.0.3
OutPut=text:TRUE
PrnCopies=number:1
CONF
chmod 600 "$work/config/Prindova/PDV.conf"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" PDV_UI=qt \
    QT_QPA_PLATFORM=xcb
# From the installation's folder: the main window finds its language file (its font and
# layout) by a bare name, relative to the current folder (RUN_FROM=elsewhere starts it from the
# work folder instead).
if [ "${RUN_FROM:-installation}" = installation ]; then cd "$work/inst"; else cd "$work"; fi
pdv=("$work/inst/PDV" "$work/files/sample.pdf" "$work/files/sample.jpg")

# The main window's client size, from a run that stays up; the empty window gets the same, so
# that the window manager's frame makes their outer sizes equal too.
"${pdv[@]}" >"$work/pdv.out" 2>&1 &
pdv_pid=$!
pids+=("$pdv_pid")
window=$(xdotool search --sync --onlyvisible --name '^Prindova$' | head -1)
width=$(xwininfo -id "$window" | sed -n 's/.*Width: *//p')
height=$(xwininfo -id "$window" | sed -n 's/.*Height: *//p')
# The outer size: the client area and the frame the window manager put around it.
outer() {
    local w h extents
    w=$(xwininfo -id "$1" | sed -n 's/.*Width: *//p')
    h=$(xwininfo -id "$1" | sed -n 's/.*Height: *//p')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    echo "$((w + left + right))x$((h + top + bottom))"
}
main_outer=$(outer "$window")
kill "$pdv_pid"
wait "$pdv_pid" 2>/dev/null || true
"$build/bench/qt-startup/bench_empty_window" "$width" "$height" &
empty_pid=$!
pids+=("$empty_pid")
empty_outer=$(outer "$(xdotool search --sync --onlyvisible --name '^Empty window$' | head -1)")
kill "$empty_pid"
wait "$empty_pid" 2>/dev/null || true
echo "client ${width}x${height}; outer: main window $main_outer, empty window $empty_outer"

empty=("$build/bench/qt-startup/bench_empty_window" "$width" "$height")
echo "A: PDV to the main window drawn; B: an empty Qt window of the same size"
PDV_EXIT_WHEN_DRAWN=1 "$build/bench/qt-startup/bench_qt_startup" "$runs" "${pdv[@]}" --vs "${empty[@]}"
# What one line of text costs any window (the font system started, a font found and loaded,
# the line shaped and drawn): the part of the difference above that no window with words in it
# escapes.
echo "A: the same empty window with one line of text in the dialog font; B: the empty window"
PDV_EXIT_WHEN_DRAWN=1 "$build/bench/qt-startup/bench_qt_startup" "$runs" "${empty[@]}" \
    "Prindova" --vs "${empty[@]}"
