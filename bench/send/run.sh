#!/usr/bin/env bash
# Eight virtual printers, each sent the same files by one run of the real program (console
# interface, a temporary installation, started from a folder that is not the installation), against
# eight socat senders of the same files at once. Prints one table: wall times (median, min to max
# over the rounds), CPU seconds per GB of the senders and of the virtual printer, and the load
# average at the start of each measurement.
#
# Usage: bench/send/run.sh [BUILD_DIR]   (root: the printers answer SNMP on port 161)
# Knobs (environment): ROUNDS (3), FILES per printer (10), MB per big file (20), PAUSED_MB per file
# of the run with the default pauses (2; 20 makes it the same files, about 270 s a round),
# SMALL_KB per small file (100).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${ROUNDS:-3}
files=${FILES:-10}
mb=${MB:-20}
paused_mb=${PAUSED_MB:-2}
small_kb=${SMALL_KB:-100}
addresses=(127.0.0.2 127.0.0.3 127.0.0.4 127.0.0.5 127.0.0.6 127.0.0.7 127.0.0.8 127.0.0.9)
printers=${#addresses[@]}
piece=8192                  # bytes the send engine hands over per step
between_jobs_ms=$((100 + 300))  # the link's pause after a disconnection and after a reconnection

[ "$(id -u)" -eq 0 ] || { echo "run as root: the virtual printers answer SNMP on port 161" >&2; exit 2; }
for tool in socat /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
[ -x "$build/src/PDV" ] && [ -x "$build/tools/printer-sim/printer-sim" ] ||
    { echo "build PDV and printer-sim first: ninja -C $build PDV printer-sim" >&2; exit 2; }

work=$(mktemp -d /tmp/pdv-bench-send.XXXXXX)
sim_pid=
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the files: ESC E opens them, so every model takes them as printer language (.prn) ---
mkdir -p "$work/data"
make_files() {  # make_files NAME BYTES
    local i
    for i in $(seq -f %02g "$files"); do
        { printf '\033E'; head -c $(($2 - 2)) /dev/urandom; } >"$work/data/$1-$i.prn"
    done
}
make_files big $((mb << 20))
make_files paused $((paused_mb << 20))
make_files small $((small_kb << 10))
for set in big paused small; do
    sha256sum "$work/data/$set"-*.prn | cut -c1-64 | sort >"$work/data/$set.sha"
done

# --- the virtual printers: one process, every printer an RV230 ---
sim_args=()
for i in "${!addresses[@]}"; do sim_args+=(--printer "p$((i + 1))=${addresses[i]}"); done
mkdir -p "$work/jobs"
"$build/tools/printer-sim/printer-sim" --output "$work/jobs" --control "$work/sim.sock" \
    --set description=RV230 "${sim_args[@]}" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do grep -q READY "$work/sim.out" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$work/sim.out" || { cat "$work/sim.err" >&2; exit 1; }
sim_command() { printf '%s\n' "$1" | socat - "UNIX-CONNECT:$work/sim.sock"; }
ticks=$(getconf CLK_TCK)
sim_cpu() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$sim_pid/stat"; }

# --- the installation: the program and the sample installation's files ---
inst=$work/install
mkdir -p "$inst" "$work/config/Prindova" "$work/run" "$work/home" "$work/elsewhere"
chmod 700 "$work/config/Prindova" "$work/run"
cp "$build/src/PDV" "$top"/dist/* "$inst/"
{
    printf '[PDV]\nPrinterNum=number:%d\nCopies=number:1\nShowDialog=text:FALSE\n' "$printers"
    for i in "${!addresses[@]}"; do
        printf '[PDV\\Printer%02d]\nModel Name=text:Acme RV230\nKindPort=number:0\n' "$i"
        printf 'IP address=text:%s\nOutPut=text:TRUE\nPrnCopies=number:1\n' "${addresses[i]}"
    done
} >"$work/config/Prindova/PDV.conf"
chmod 600 "$work/config/Prindova/PDV.conf"
# Every pause setting of the setup file: at its shipped value (or the program's default where the
# file has none), or 0: the link's pauses between two jobs and any key of section Main ending in
# Pause that the shipped file lists.
pause_keys="$(grep -oE '^;?[A-Za-z]*Pause=' "$top/dist/PDV.ini" | tr -d ';=' | tr '\n' ' ')"
pause_keys="$pause_keys DisconnectPause ReconnectPause"
set_pauses() {  # set_pauses default|0
    if [ "$1" = default ]; then
        cp "$top/dist/PDV.ini" "$inst/PDV.ini"
    else
        sed -E -e 's/^;?([A-Za-z]*Pause)=.*/\1=0/' \
            -e 's/^\[Main\].*/&\nDisconnectPause=0\nReconnectPause=0/' \
            "$top/dist/PDV.ini" >"$inst/PDV.ini"
    fi
}
send_pause_ms=$(sed -nE 's/^SendPause=([0-9]+).*/\1/p' "$top/dist/PDV.ini")

# --- one measurement ---
results=$work/results
: >"$results"
sender_said() {
    echo "the sender said (progress lines left out):" >&2
    grep -v '^progress' "$work/sender.out" | tail -n 30 >&2
    tail -n 30 "$work/sender.err" >&2
}
# Waits for the jobs of a measurement and checks them: as many as sent, with every byte (stored:
# each payload is one of the files, each file once per printer; discarded: the byte counts).
check_jobs() {  # check_jobs SET MODE
    local expect=$((printers * files)) got=0
    for _ in $(seq 600); do
        got=$(find "$work/jobs" -name 'job-*.json' | wc -l)
        [ "$got" -ge "$expect" ] && break
        sleep 0.1
    done
    if [ "$got" -ne "$expect" ]; then
        echo "$got jobs arrived, not $expect" >&2
        sender_said
        exit 1
    fi
    local minimum
    minimum=$(($(cat "$work/data/$1"-*.prn | wc -c) * printers))
    local bytes
    bytes=$(cat "$work/jobs"/job-*.json | grep -oE '"bytes":[0-9]+' | cut -d: -f2 |
        awk '{ s += $1 } END { print s }')
    [ "$bytes" -ge "$minimum" ] || { echo "printers got $bytes bytes, less than $minimum" >&2; exit 1; }
    if [ "$2" = store ]; then
        cat "$work/jobs"/job-*.json | grep -oE '"payload":\{[^}]*\}' |
            grep -oE '[0-9a-f]{64}' | sort >"$work/got.sha"
        for _ in $(seq "$printers"); do cat "$work/data/$1.sha"; done | sort | cmp -s - "$work/got.sha" ||
            { echo "the stored payloads are not the files sent" >&2; exit 1; }
    fi
    echo "$bytes"
}
# Runs the sender, then records: name, wall, user, system, sim CPU, bytes, load.
measure() {  # measure NAME SET MODE COMMAND...
    local name=$1 set=$2 mode=$3
    shift 3
    rm -f "$work/jobs"/job-*
    sim_command "SET * print $([ "$mode" = store ] && echo accept || echo discard)" >/dev/null
    local load sim0 sim1 status=0
    load=$(cut -d' ' -f1 /proc/loadavg)
    sim0=$(sim_cpu)
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >"$work/sender.out" 2>"$work/sender.err" \
        </dev/null || status=$?
    [ "$status" -eq 0 ] || { echo "$name: exit status $status" >&2; sender_said; exit 1; }
    local bytes
    bytes=$(check_jobs "$set" "$mode")
    sim1=$(sim_cpu)
    echo "$name $(cat "$work/time") $(awk "BEGIN { print $sim1 - $sim0 }") $bytes $load" >>"$results"
    rm -f "$work/jobs"/job-*
}
pdv() {  # pdv SET: the program sends every file of the set to every printer
    (cd "$work/elsewhere" && exec env -i PDV_UI=console PDV_KEYRING=off PATH=/usr/bin:/bin \
        HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
        "$inst/PDV" "$work/data/$1"-*.prn)
}
socats() {  # socats SET: per printer one socat after the other per file, the printers at once;
    # each drains the connection up to the printer's close, as the program does
    local a
    for a in $address_list; do
        (for f in "$work/data/$1"-*.prn; do socat -t 3 - "TCP:$a:9100" <"$f" >/dev/null; done) &
    done
    wait
}
export -f pdv socats
address_list="${addresses[*]}"
export work inst address_list

for round in $(seq "$rounds"); do
    echo "round $round of $rounds ($(date +%T), load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    for mode in store discard; do
        set_pauses 0
        measure "pdv-0-$mode" big $mode bash -c 'pdv big'
        measure "socat-$mode" big $mode bash -c 'socats big'
    done
    set_pauses default
    measure pdv-default paused store bash -c 'pdv paused'
    measure pdv-default-small small store bash -c 'pdv small'
    set_pauses 0
    measure pdv-0-small small store bash -c 'pdv small'
    measure socat-small small store bash -c 'socats small'
done

# --- the table ---
awk -v files="$files" -v printers="$printers" -v mb="$mb" -v pmb="$paused_mb" -v kb="$small_kb" \
    -v piece="$piece" -v pause="$send_pause_ms" -v between="$between_jobs_ms" \
    -v keys="$pause_keys" -v rounds="$rounds" '
# Columns of a run: 1 name, 2 wall, 3 user, 4 system, 5 printer-sim CPU, 6 bytes, 7 load;
# derived: 8 sender CPU per GB, 9 printer-sim CPU per GB, 10 sender CPU.
function sortv(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
}
# Median of column c of the runs of name; lo and hi get min and max.
function med(name, c,   n, i, v) {
    n = 0
    for (i = 1; i <= count; ++i) if (row[i, 1] == name) v[++n] = row[i, c]
    sortv(v, n)
    lo = v[1]; hi = v[n]
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
function cell(name, c, fmt,   m) { m = med(name, c); return sprintf(fmt " (" fmt "-" fmt ")", m, lo, hi) }
{
    ++count
    for (c = 1; c <= NF; ++c) row[count, c] = $c
    row[count, 10] = $3 + $4
    row[count, 8] = row[count, 10] / ($6 / 1e9)
    row[count, 9] = $5 / ($6 / 1e9)
    if (!($1 in seen)) { seen[$1]; order[++names] = $1 }
}
END {
    printf "%d printers x %d files each; big files %d MiB, paused %d MiB, small %d KiB; %d rounds\n",
        printers, files, mb, pmb, kb, rounds
    printf "pause settings of PDV.ini: %s (pauses 0: all of them 0; by default %d ms between two jobs)\n",
        keys, between
    printf "median (min-max) of the rounds; CPU per GB of 1e9 bytes received\n\n"
    printf "%-18s | %-22s | %-22s | %-22s | %s\n", "measure", "wall s", "sender CPU s/GB",
        "printer-sim CPU s/GB", "load at start"
    for (k = 1; k <= names; ++k) {
        n = order[k]
        printf "%-18s | %-22s | %-22s | %-22s | %s\n", n, cell(n, 2, "%.2f"), cell(n, 8, "%.2f"),
            cell(n, 9, "%.2f"), cell(n, 7, "%.1f")
    }
    printf "\nwall ratio program / socat (medians): stored %.2f, discarded %.2f, small files %.2f\n",
        med("pdv-0-store", 2) / med("socat-store", 2), med("pdv-0-discard", 2) / med("socat-discard", 2),
        med("pdv-0-small", 2) / med("socat-small", 2)
    fixed = (files - 1) * between / 1000
    pieces = files * (int((pmb * 1048576 + piece - 1) / piece) + 2)
    floor = pieces * pause / 1000 + fixed
    printf "default pauses, %d MiB files: pauses %.2f s (%d pieces x %d ms + %d x %d ms), overhead %.2f s (%.1f %%)\n",
        pmb, floor, pieces, pause, files - 1, between, med("pdv-default", 2) - floor,
        100 * (med("pdv-default", 2) - floor) / floor
    pieces = files * (int((kb * 1024 + piece - 1) / piece) + 2)
    floor = pieces * pause / 1000 + fixed
    printf "default pauses, %d KiB files: pauses %.2f s, overhead %.2f s\n", kb, floor,
        med("pdv-default-small", 2) - floor
    printf "one %d KiB job, pauses 0: program %.3f s wall, %.1f ms CPU; socat %.3f s, %.1f ms\n",
        kb, med("pdv-0-small", 2) / files,
        1000 * med("pdv-0-small", 10) / (files * printers),
        med("socat-small", 2) / files, 1000 * med("socat-small", 10) / (files * printers)
}' "$results"
