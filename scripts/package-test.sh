#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with dpkg, prints a sample document with
# the installed program (from the PATH, on its own installation) on a virtual printer, then
# removes and purges the package and checks that nothing of it is left.
#
# It changes the machine it runs on (needs root): CI runs it after the test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
[ "$(id -u)" = 0 ] || { echo "package-test: needs root (it installs the package)" >&2; exit 1; }
if dpkg -s prindova >/dev/null 2>&1; then
    echo "package-test: prindova is installed already; remove it first" >&2
    exit 1
fi

ninja -C "$build" -j2
rm -f "$build"/prindova_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/prindova_*.deb)

work=$(mktemp -d /tmp/pdv-package.XXXXXX)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    dpkg -P prindova >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# What the system holds outside the package's own files, before and after; caches that the
# desktop's triggers rebuild are left out.
snapshot() {
    find /usr /etc /opt -xdev \( -name icon-theme.cache -o -name mimeinfo.cache \) -prune \
        -o -print 2>/dev/null | LC_ALL=C sort
}
snapshot >"$work/before"

echo "== installing $deb"
dpkg -i "$deb"
[ "$(command -v PDV)" = /usr/bin/PDV ] || { echo "package-test: PDV is not on the PATH" >&2; exit 1; }
desktop-file-validate /usr/share/applications/prindova.desktop
# The menu entry of every file manager, registered by the package's own script.
for file in /usr/share/kio/servicemenus/PrindovaMenu.desktop \
        /usr/share/nemo/actions/PrindovaMenu.nemo_action \
        "$(pkg-config --variable=extensiondir libnautilus-extension-4)/PrindovaMenu.so"; do
    [ -e "$file" ] || { echo "package-test: $file was not registered" >&2; exit 1; }
done
echo "   the launcher and the file managers' menu entry are in place"

echo "== printing with the installed program"
mkdir -p "$work/jobs" "$work/config/Prindova" "$work/run"
chmod 700 "$work/config/Prindova" "$work/run"
"$build/tools/printer-sim/printer-sim" --output "$work/jobs" --control "$work/sim.sock" \
    --printer "LX500 package=127.0.77.2" --set description=LX500 --set disks=3 \
    >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do grep -q READY "$work/sim.out" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$work/sim.out" || { cat "$work/sim.out" >&2; exit 1; }
cat >"$work/config/Prindova/PDV.conf" <<'CONF'
[PDV]
PrinterNum=number:1
Copies=number:1
ShowDialog=text:FALSE

[PDV\Printer00]
Model Name=text:Acme LX500
KindPort=number:0
IP address=text:127.0.77.2
OutPut=text:TRUE
PrnCopies=number:1
CONF
chmod 600 "$work/config/Prindova/PDV.conf"
cp "$top/samples/sample.pdf" "$work/"
(cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" PDV_UI=console \
    PDV sample.pdf </dev/null)
record=$(ls "$work"/jobs/job-*.json)
offset=$(sed -E 's/.*"payload":\{"offset":([0-9]+),"length":([0-9]+).*/\1/' "$record")
length=$(sed -E 's/.*"payload":\{"offset":[0-9]+,"length":([0-9]+).*/\1/' "$record")
tail -c +"$((offset + 1))" "${record%.json}.bin" | head -c "$length" | cmp - "$work/sample.pdf"
echo "   the printer received the document byte for byte"

echo "== removing and purging"
kill "$sim_pid" && wait "$sim_pid" 2>/dev/null || true
sim_pid=
dpkg -r prindova
dpkg -P prindova
snapshot >"$work/after"
if ! diff -u "$work/before" "$work/after"; then
    echo "package-test: the package left these changes behind" >&2
    exit 1
fi
echo "== nothing of the package is left"
