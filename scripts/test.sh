#!/usr/bin/env bash
# Installs what is missing, builds Vantro and runs every test.
# VANTRO_PRESET picks the configuration (release by default; ci adds -Werror; asan).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${VANTRO_PRESET:-release}
"$root/scripts/install-deps.sh"
cd "$root"
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset" -j "$jobs" --timeout 600 "$@"
