#!/usr/bin/env bash
# Runs the floor check on the tree of crossings and compares its report with the expected one.
# Usage: check-crossings.sh CHECK FOLDER
set -uo pipefail
check=$1
folder=$2
report=$("$check" "$folder/crossing")
status=$?
if [[ $status -ne 1 ]]; then
    echo "the check ended with $status, not 1"
    exit 1
fi
diff -u "$folder/expected.txt" <(echo "$report") || exit 1
echo "every crossing found"
