#!/usr/bin/env bash
# Installs the Debian packages Vantro needs, only those that are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0
install_missing() {
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    if [ "$updated" -eq 0 ]; then
        $sudo apt-get update -qq
        updated=1
    fi
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
install_missing "${wanted[@]}"
# The sanitizer and fuzzer runtimes are versioned like the compiler: the package of the clang
# that is now installed (on a fresh machine it came with the list above), whichever version this
# distribution ships.
major=$(clang -dumpversion | cut -d. -f1)
install_missing "libclang-rt-$major-dev"
