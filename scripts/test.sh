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
runner=()
if [[ $preset == tsan ]]; then
    # Under ThreadSanitizer every codec thread (one per core) costs far more than it gives: on 16
    # cores one 2 s export took over 100 s, on two cores a few. These tests run on four cores.
    cpus=$("$root/scripts/first-cpus.sh" 4)
    runner=(taskset -c "$cpus")
    jobs=$(taskset -c "$cpus" nproc)
fi
"${runner[@]}" ctest --preset "$preset" -j "$jobs" --timeout 600 "$@"
