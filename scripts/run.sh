#!/usr/bin/env bash
# Installs what is missing, builds Vantro and starts it. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/src/App/vantro ]; then
    exec build/release/src/App/vantro "$@"
fi
exec build/release/src/Cli/vantro-render "${@:---help}"
