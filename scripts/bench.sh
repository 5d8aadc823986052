#!/usr/bin/env bash
# Runs every benchmark of bench/ on pinned cores and prints one table: each figure beside its
# reference (a budget, or the same work done another way in the same run) and their ratio.
#
#   scripts/bench.sh [--build DIR] [--cores 0,1] [--only REGEX] [--skip REGEX]
#
# DIR is a configured and built tree (default build/release: cmake --preset release && cmake
# --build --preset release). --only / --skip pick benchmarks by name (vantro_start_bench,
# render_vs_ffmpeg …). Each benchmark's own output is kept in the log folder the script names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
cores=${VANTRO_BENCH_CORES:-0,1}
only=.
skip='^$'
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --skip) skip=$2; shift 2 ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
[ -d "$build/bench" ] || {
    echo "bench.sh: no benchmarks in $build (cmake --build --preset release first)" >&2
    exit 2
}
logs=$(mktemp -d /tmp/vantro-bench-XXXXXX)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
failed=()

wanted() { [[ $1 =~ $only ]] && ! [[ $1 =~ $skip ]]; }

# NAME KIND COMMAND…: KIND is gbench (Google Benchmark, read as JSON) or text (lines read below).
run() {
    local name=$1 kind=$2
    shift 2
    wanted "$name" || return 0
    echo "… $name" >&2
    local status=0
    if [ "$kind" = gbench ]; then
        taskset -c "$cores" "$@" --benchmark_format=json --benchmark_out="$logs/$name.json" \
            >"$logs/$name.log" 2>&1 || status=$?
    else
        taskset -c "$cores" "$@" >"$logs/$name.txt" 2>&1 || status=$?
    fi
    [ "$status" -eq 0 ] || failed+=("$name (exit $status, see $logs/$name.*)")
}

for exe in "$build"/bench/*/vantro_*_bench; do
    name=$(basename "$exe")
    case $name in
    # Timed commands of their own, not Google Benchmark.
    vantro_app_bench | vantro_main_thread_bench | vantro_media_export_bench)
        run "$name" text "$exe" ;;
    # Beside the smallest Qt Widgets window; and a first launch to its first onboarding frame.
    vantro_start_bench)
        run "$name" text "$exe" --runs 15 --vs "$build/bench/App/vantro_start_hello"
        run vantro_start_onboarding text "$exe" --runs 15 --onboarding ;;
    vantro_smooth_bench) run "$name" text "$exe" ;;
    *) run "$name" gbench "$exe" ;;
    esac
done
if [ -x "$build/src/Cli/vantro-render" ]; then
    VANTRO_BENCH_CORES=$cores run render_vs_ffmpeg text \
        "$root/bench/Engine/render_vs_ffmpeg.sh" "$build/src/Cli/vantro-render"
fi
if [ -x "$build/src/App/vantro" ]; then
    run live_preview text "$root/bench/Playback/live_preview.sh" --cores "$cores"
fi

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), pinned to $cores;" \
    "outputs in $logs"
python3 - "$logs" <<'EOF'
import json, os, re, sys

logs = sys.argv[1]
rows = []  # (name, figure, unit, reference, reference unit or note)
number = r"(-?\d+(?:\.\d+)?)"

def add(name, figure, unit, reference=None, note=""):
    rows.append((name, figure, unit, reference, note))

# Google Benchmark: each run's time, and its counters; a counter "reference_X" is X's reference,
# and an exact seek's is the decode from its keyframe measured beside it.
pairs = {"seek_p50_ms": "fromKey_p50_ms", "seek_p95_ms": "fromKey_p95_ms"}
for file in sorted(f for f in os.listdir(logs) if f.endswith(".json")):
    bench = file[:-5]
    with open(os.path.join(logs, file)) as f:
        try:
            data = json.load(f)
        except json.JSONDecodeError:
            continue
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = f"{bench} {b['name']}"
        counters = {k: v for k, v in b.items()
                    if isinstance(v, (int, float)) and k not in (
                        "real_time", "cpu_time", "iterations", "repetitions", "repetition_index",
                        "threads", "family_index", "per_family_instance_index")}
        add(name, b["real_time"], b.get("time_unit", "ns"))
        for key, value in counters.items():
            if key.startswith("reference_") or key in pairs.values() or key.startswith("ratio_"):
                continue
            reference = pairs.get(key, "reference_" + key)
            add(f"{name} {key}", value, "ms" if key.endswith("_ms") else "",
                counters.get(reference), reference.replace("reference_", "") if
                reference in counters and not reference.startswith("reference_") else "")

# Text benchmarks: every line that names its target, "… median 212 ms … (target 100)", and the
# export beside the ffmpeg command line.
target = re.compile(r"\(target\s*(?:<=|>=|<|>)?\s*" + number + r"\s*(ms|s|%)?")
for file in sorted(f for f in os.listdir(logs) if f.endswith(".txt")):
    bench = file[:-4]
    lines = open(os.path.join(logs, file), errors="replace").read().splitlines()
    ours = cli = None
    for line in lines:
        m = re.match(r"export \(Media API\)\s+" + number + " s", line)
        if m:
            ours = float(m.group(1))
        m = re.match(r"ffmpeg CLI, same job\s+" + number + " s", line)
        if m:
            cli = float(m.group(1))
        t = target.search(line)
        if not t:
            continue
        head = line[: t.start()]
        label = head.split(": ")[0].strip() if ": " in head else re.split(r"\d", head)[0].strip()
        unit = t.group(2) or ""
        m = re.search(r"median(?: ratio)?\s+" + number + r"\s*(ms|s|%)?", head)
        if not m and unit:
            found = re.findall(number + r"\s*" + re.escape(unit) + r"\b", head)
            m = found and re.match(number, found[-1])
        if not m:
            m = re.search(number + r"\s*(ms|s|%)", head.split(": ", 1)[-1])
        if m:
            add(f"{bench} {label}", float(m.group(1)), unit or (m.groups()[1] if len(m.groups()) > 1 else ""),
                float(t.group(1)), "target")
    if ours is not None and cli is not None:
        add(f"{bench} export", ours, "s", cli, "ffmpeg CLI")
    # The main thread's stages: each one's longest task against the 8 ms budget.
    for line in lines if bench == "vantro_main_thread_bench" else []:
        stage, cols = line[:20].strip(), line[20:].split()
        try:
            p99 = float(cols[1])
        except (IndexError, ValueError):
            continue
        add(f"{bench} {stage} p99 task", p99, "ms", 8.0, "budget")

def fmt(v):
    if v is None:
        return "—"
    return f"{v:.3g}" if abs(v) < 1000 else f"{v:.0f}"

width = max([len(r[0]) for r in rows] + [9])
print(f"{'benchmark':<{width}}  {'figure':>12}  {'reference':>18}  {'ratio':>6}")
for name, figure, unit, reference, note in rows:
    ratio = f"{figure / reference:.2f}" if reference else "—"
    ref = f"{fmt(reference)} {note}".strip() if reference is not None else "—"
    print(f"{name:<{width}}  {fmt(figure) + ' ' + unit:>12}  {ref:>18}  {ratio:>6}")
EOF
if [ ${#failed[@]} -gt 0 ]; then
    printf 'failed: %s\n' "${failed[@]}" >&2
    exit 1
fi
