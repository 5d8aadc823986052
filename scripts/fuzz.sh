#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz), makes their seed corpora and runs each one for a
# fixed number of inputs. Any crash, leak, timeout or sanitizer report fails the script and
# leaves the input in build/fuzz/crashes/.
#   FUZZ_TARGETS="AssetFuzzer PngFuzzer"   only these targets
#   FUZZ_SECONDS=3600                       run each target this long instead of a fixed count
#   FUZZ_JOBS=4                             parallel fuzzing processes per target (long runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
jobs=$(nproc)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

build=$root/build/fuzz
rm -rf "$build/seeds"
fuzz/make-seeds.sh "$build/seeds"
mkdir -p "$build/crashes" "$build/work"

# Inputs per target: about a minute each on two cores.
declare -A runs=([AssetFuzzer]=6000 [ManifestFuzzer]=1500000 [PngFuzzer]=2200000
                 [RenderOptionsFuzzer]=1400000 [DraftFuzzer]=600000
                 [SettingsFuzzer]=12000)
targets=${FUZZ_TARGETS:-AssetFuzzer ManifestFuzzer PngFuzzer RenderOptionsFuzzer DraftFuzzer SettingsFuzzer}
for target in $targets; do
    corpus=$build/corpus/$target
    mkdir -p "$corpus"
    if [ -n "${FUZZ_SECONDS:-}" ]; then
        limit=(-max_total_time="$FUZZ_SECONDS")
    else
        # The time cap only guards a much slower machine; the count is what CI runs.
        limit=(-runs="${runs[$target]}" -max_total_time=240)
    fi
    parallel=()
    if [ -n "${FUZZ_JOBS:-}" ]; then
        parallel=(-jobs="$FUZZ_JOBS" -workers="$FUZZ_JOBS")
    fi
    regressions=()
    [ -d "fuzz/regressions/$target" ] && regressions=("fuzz/regressions/$target")
    echo "== fuzz $target"
    start=$(date +%s)
    # Run from a scratch folder: the command-line target looks at the paths it is given.
    (cd "$build/work" &&
        "$build/fuzz/$target" "${limit[@]}" "${parallel[@]}" -timeout=30 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" \
            "$corpus" "$build/seeds/$target" "${regressions[@]/#/$root/}" \
            > "$build/$target.log" 2>&1) || {
        tail -n 60 "$build/$target.log"
        echo "fuzz: $target failed; the input is in $build/crashes/" >&2
        exit 1
    }
    executed=$(grep -h 'stat::number_of_executed_units' "$build/$target.log" | awk '{s+=$2} END {print s}')
    echo "   $executed inputs in $(( $(date +%s) - start )) s"
done
