#!/usr/bin/env bash
# Every effect's export against the transcode floor, on pinned cores.
#
# A 1080p30 clip with sound (10 s by default) is exported with one effect over its whole length,
# and with the three-effect mix (glitch, oldFilm, rainbow, a third of the clip each), at the
# export's settings; the floor is ffmpeg decoding the same clip and encoding it with the same
# encoder settings (H.264 High, CRF 18, preset veryfast, yuv420p, AAC 256 kb/s, two threads) and
# no filter. Each round runs the floor and the export in turn for every case, so each export has
# a floor measured beside it; the table gives the medians over the rounds of the wall and CPU
# seconds and of the pairs' ratios. The last column ("content") is ffmpeg re-encoding the
# export's own movie at the same settings, against the floor: what encoding the effect's pictures
# costs the encoder alone (busier pictures take x264 longer than the source's), in wall and CPU
# ("cont_cpu") seconds: cpu_x − cont_cpu is about what the effect's own work costs.
#
# Usage: bench/Effects/effects_vs_floor.sh [path/to/vantro-render]
#   VANTRO_BENCH_CORES    cores to pin to (default 0,1)
#   VANTRO_BENCH_ROUNDS   rounds (default 3)
#   VANTRO_BENCH_SECONDS  clip length (default 10)
#   VANTRO_BENCH_EFFECTS  space-separated cases (default every effect and "mix")
#   VANTRO_BENCH_TARGET   wall ratio each case should stay under (default 1.3)
# Exits 1 when a case's median wall ratio is above the target.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
render=${1:-$root/build/release/src/Cli/vantro-render}
[ -x "$render" ] || { echo "no vantro-render at $render" >&2; exit 2; }
cores=${VANTRO_BENCH_CORES:-0,1}
rounds=${VANTRO_BENCH_ROUNDS:-3}
seconds=${VANTRO_BENCH_SECONDS:-10}
target=${VANTRO_BENCH_TARGET:-1.3}
cases=${VANTRO_BENCH_EFFECTS:-"none glitch colorMirror colorMirror2 snow colorPop lights space \
flare separate black3 colorPop9 oldFilm rainbow mix"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTRO_EXPORT_DIR=$work/exports

encode=(-c:v libx264 -preset veryfast -crf 18 -profile:v high -pix_fmt yuv420p
    -c:a aac -b:a 256k -ac 2 -movflags +faststart -threads 2)

ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 30 -c:a aac -ac 2 -shortest "$work/clip.mp4"

# Wall and CPU seconds of a command: "wall cpu".
measure() {
    local out=$work/time.txt
    /usr/bin/time -f '%e %U %S' -o "$out" taskset -c "$cores" "$@" >/dev/null 2>&1
    awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$out"
}

effectArgs() {
    if [ "$1" = mix ]; then
        echo "--effect 0:0.333=glitch --effect 0.333:0.667=oldFilm --effect 0.667:1=rainbow"
    else
        echo "--effect 0:1=$1"
    fi
}

median() {
    sort -n | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), pinned to $cores," \
    "$rounds rounds, ${seconds} s 1080p30"
declare -A rows
for round in $(seq 1 "$rounds"); do
    for c in $cases; do
        rm -f "$work/floor.mov" "$work/out.mov"
        read -r fw fc < <(measure ffmpeg -nostdin -y -i "$work/clip.mp4" "${encode[@]}" \
            "$work/floor.mov")
        # shellcheck disable=SC2046
        read -r vw vc < <(measure "$render" "$work/clip.mp4" -o "$work/out.mov" \
            $(effectArgs "$c") --quiet)
        [ -s "$work/out.mov" ] || { echo "$c: no movie written" >&2; exit 2; }
        rows[$c]+="$vw $vc $fw $fc"$'\n'
        if [ "$round" = "$rounds" ]; then
            read -r ew ec < <(measure ffmpeg -nostdin -y -i "$work/out.mov" "${encode[@]}" \
                "$work/content.mov")
            rows[$c:content]=$(awk -v a="$ew" -v b="$fw" 'BEGIN { printf "%.2f", a / b }')
            rows[$c:content_cpu]=$(awk -v a="$ec" -v b="$fc" 'BEGIN { printf "%.2f", a / b }')
        fi
    done
done

status=0
printf '%-13s %9s %9s %9s %9s %7s %7s %8s %8s\n' case wall_s cpu_s floor_s floor_cpu wall_x cpu_x \
    content cont_cpu
for c in $cases; do
    data=${rows[$c]}
    col() { printf '%s' "$data" | awk -v k="$1" 'NF { print $k }' | median; }
    ratio() { printf '%s' "$data" | awk -v a="$1" -v b="$2" 'NF { printf "%.3f\n", $a / $b }' | median; }
    wx=$(ratio 1 3)
    printf '%-13s %9s %9s %9s %9s %7s %7s %8s %8s\n' "$c" "$(col 1)" "$(col 2)" "$(col 3)" \
        "$(col 4)" "$wx" "$(ratio 2 4)" "${rows[$c:content]}" "${rows[$c:content_cpu]}"
    awk -v r="$wx" -v t="$target" 'BEGIN { exit !(r <= t) }' || status=1
done
echo "wall_x, cpu_x: medians of the export / floor pairs (target wall_x <= $target);" \
    "content, cont_cpu: re-encoding the export's movie / floor, wall and CPU"
exit $status
