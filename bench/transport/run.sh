#!/usr/bin/env bash
# Times whole processes sending the same file to the same virtual printer on loopback:
# bench_transport_send (the printer link, SendPause 0) against socat, then the link with the
# default pause of 10 ms on a smaller file, against pieces x pause.
# Usage: bench/transport/run.sh [BUILD_DIR] [MEGABYTES] [PAUSED_MEGABYTES]   (needs root: port 161)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
mb=${2:-200}
paused_mb=${3:-20}
address=127.0.92.2
work=$(mktemp -d /tmp/pdv-bench-transport.XXXXXX)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/printer-sim/printer-sim" --output "$work/jobs" --control "$work/sim.sock" \
    --printer bench=$address --set description=RV230 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do grep -q READY "$work/sim.out" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$work/sim.out" || { cat "$work/sim.err"; exit 1; }

head -c $((mb << 20)) /dev/urandom >"$work/big.bin"
head -c $((paused_mb << 20)) "$work/big.bin" >"$work/small.bin"

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# Runs a command, checks that the printer's job number JOB got the whole file, prints the wall
# time. Usage: timed JOB BYTES COMMAND...
timed() {
    local job=$1 expect=$2
    shift 2
    local t0 t1
    t0=$(now)
    "$@" >"$work/last.out"
    t1=$(now)
    local file
    file=$(printf '%s/jobs/job-%06d.bin' "$work" "$job")
    for _ in $(seq 100); do [ -f "${file%.bin}.json" ] && break; sleep 0.1; done
    local got
    got=$(stat -c %s "$file")
    [ "$got" -eq "$expect" ] || { echo "printer got $got bytes, not $expect" >&2; exit 1; }
    calc "$t1 - $t0"
}

size=$(stat -c %s "$work/big.bin")
link=$(timed 1 "$size" "$build/bench/transport/bench_transport_send" $address RV230 "$work/big.bin" 0)
link_detail=$(cat "$work/last.out")
socat_time=$(timed 2 "$size" socat -u "FILE:$work/big.bin" TCP:$address:9100)
small=$(stat -c %s "$work/small.bin")
paused=$(timed 3 "$small" "$build/bench/transport/bench_transport_send" $address RV230 "$work/small.bin" 10)
paused_detail=$(cat "$work/last.out")
pieces=$(( (small + 8191) / 8192 ))

printf 'file %d MB, SendPause 0\n' "$mb"
printf '  link  %8.3f s  (%s)\n' "$link" "$link_detail"
printf '  socat %8.3f s\n' "$socat_time"
printf '  ratio link/socat %.2f\n' "$(calc "$link / $socat_time")"
printf 'file %d MB, SendPause 10 ms\n' "$paused_mb"
printf '  link  %8.3f s  (%s)\n' "$paused" "$paused_detail"
printf '  pieces x pause %8.3f s, ratio %.3f\n' "$(calc "$pieces * 0.010")" \
    "$(calc "$paused / ($pieces * 0.010)")"
