#!/usr/bin/env bash
# Configures and builds into a folder (default build/); extra arguments go to cmake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$top/build}
cmake -G Ninja -S "$top" -B "$dir" "$@" >/dev/null
ninja -C "$dir" -j2
