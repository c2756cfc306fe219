# Sourced by the scripts that show the program's windows without a screen: a virtual X screen
# (Xvfb, 1280x800) under a small window manager (openbox), so that windows wear their frames.
#
# start_virtual_desktop FIRST LOGDIR: takes the first free display from :FIRST on, exports
# DISPLAY, and appends the two processes to the caller's array `pids` (which end_on_exit
# ends); their output goes to LOGDIR/xvfb.log and LOGDIR/openbox.log.
start_virtual_desktop() {
    local display=$1 logs=$2
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
        display=$((display + 1))
    done
    export DISPLAY=":$display"
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$logs/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
    openbox --sm-disable >"$logs/openbox.log" 2>&1 &
    pids+=($!)
    # The window manager is there once it has named itself on the root window (at most 10 s).
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
}

# end_on_exit FOLDER: starts the caller's array `pids` empty; when the script ends, every process
# listed there is ended and FOLDER removed.
end_on_exit() {
    pids=()
    _end_on_exit_folder=$1
    trap _end_on_exit EXIT
}
_end_on_exit() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$_end_on_exit_folder"
}
