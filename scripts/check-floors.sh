#!/usr/bin/env bash
# Checks that every source file includes only from its own floor or the floors below it, and
# that only the platform floor includes system, Qt or CUPS headers. Floors, bottom to top:
#   platform < app < discovery < delivery < ui < program
# with shellext (the file-manager extension, a library of its own) standing on app.
# (docs/ARCHITECTURE.md says what each holds). Prints every crossing and fails when there is one.
# Usage: check-floors.sh [source folder]   (default: the project's src/)
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

declare -A below=(
    [platform]="platform"
    [app]="platform app"
    [discovery]="platform app discovery"
    [delivery]="platform app discovery delivery"
    [ui]="platform app discovery delivery ui"
    [program]="platform app discovery delivery ui program shellext"
    [shellext]="platform app shellext"
)
# Headers that reach the system, the window toolkit or the print service.
system='^(unistd|fcntl|poll|signal|dirent|pwd|grp|termios|dlfcn|spawn|netdb|ifaddrs)\.h$|^(sys|netinet|arpa|net|linux|cups|libsecret|glib)/|^Q|^Qt'

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

# Every file must lie on a floor.
while IFS= read -r -d '' file; do
    relative=${file#"$src"/}
    floor=${relative%%/*}
    if [[ $relative != */* || -z ${below[$floor]+x} ]]; then
        fail "$relative: lies on no floor (platform app discovery delivery ui program shellext)"
    fi
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

# Every include line of every file, as "file:line:text".
while IFS=: read -r file line text; do
    relative=${file#"$src"/}
    floor=${relative%%/*}
    [[ -n ${below[$floor]+x} && $text =~ $include ]] || continue
    kind=${BASH_REMATCH[1]}
    header=${BASH_REMATCH[2]}
    if [[ $kind == '<' ]]; then
        if [[ $floor != platform && $header =~ $system ]]; then
            fail "$relative:$line: includes <$header>; only platform/ reaches the system"
        fi
        continue
    fi
    target=${header%%/*}
    if [[ $header != */* || -z ${below[$target]+x} ]]; then
        fail "$relative:$line: includes \"$header\", which names no floor"
    elif [[ " ${below[$floor]} " != *" $target "* ]]; then
        fail "$relative:$line: includes \"$header\" from $target/, a floor above $floor/"
    fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' "$src" |
    sort -t: -k1,1 -k2,2n)

if ((failures > 0)); then
    echo "$failures include(s) cross the floors"
    exit 1
fi
echo "every include stays on its floor or below"
