#!/usr/bin/env bash
# Runs a command with Qt on X11: a virtual X screen under a window manager
# (scripts/virtual-desktop.sh), as a desktop has one. Without Xvfb or openbox the test is
# skipped, or fails when PDV_NO_SKIP asks that nothing be skipped.
#   tests/support/on-virtual-desktop.sh COMMAND [ARGUMENT...]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
for tool in Xvfb openbox xwininfo xprop; do
    if ! command -v "$tool" >/dev/null; then
        if [ -n "${PDV_NO_SKIP:-}" ]; then
            echo "$tool is missing" >&2
            exit 1
        fi
        echo "PDV_TEST_SKIPPED: $tool is missing"
        exit 0
    fi
done
logs=$(mktemp -d)
# shellcheck source=scripts/virtual-desktop.sh
. "$top/scripts/virtual-desktop.sh"
end_on_exit "$logs"
start_virtual_desktop 70 "$logs"
QT_QPA_PLATFORM=xcb "$@"
