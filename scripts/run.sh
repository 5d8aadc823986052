#!/usr/bin/env bash
# Installs what is missing, builds Vantro and starts the editor. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display to open the Vantro window on; edit headless instead: cmake --preset release && cmake --build --preset release && build/release/src/Cli/vantro-render --help" >&2
    exit 3
fi
"$root/scripts/install-deps.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/src/App/vantro "$@"
