#!/usr/bin/env bash
# vantro-render against the ffmpeg CLI doing the same job on two cores.
#
# Speed: a 10 s 1080p30 clip with sound, one 0.5x stroke over its middle half, the editor's zoom
# on every frame, H.264 High at the export's settings (CRF 18, preset veryfast, yuv420p) and AAC
# 256 kb/s in a fast-start .mov. The two run in alternating pairs (each pair printed); the
# median of the pairs' wall-time ratios is the figure, with the transcode floor beside it (ffmpeg
# decoding and encoding the clip with no filter, scaled to the output's frame count).
# Options: a 4K clip saved at 1080p and the 1080p30 clip saved at 60 fps, against ffmpeg doing the
# same with the same encoder settings.
# Memory: peak resident size (as /usr/bin/time -v reports it) of the zoom at 1x on 1080p (10 s),
# 4K (2 s) and 8K (1 s) clips, and of the 8K clip saved at 1080p, against the ffmpeg CLI's for
# the same job; then an export under
# an address-space limit must fail with a message about memory and exit code 4.
#
# Usage: bench/Engine/render_vs_ffmpeg.sh [path/to/vantro-render]
#   VANTRO_BENCH_CORES  cores to pin both to (default 0,1)
#   VANTRO_BENCH_PAIRS  alternating pairs (default 5, at least 3)
#   VANTRO_BENCH_MEMORY 0 skips the memory part
# Exits 1 when the median ratio is above 0.90 or a peak is above ffmpeg's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
render=${1:-$root/build/release/src/Cli/vantro-render}
[ -x "$render" ] || { echo "no vantro-render at $render" >&2; exit 2; }
cores=${VANTRO_BENCH_CORES:-0,1}
pairs=${VANTRO_BENCH_PAIRS:-5}
[ "$pairs" -ge 3 ] || pairs=3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTRO_EXPORT_DIR=$work/exports
status=0

clip() { # size seconds output
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=$1:rate=30:duration=$2" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$2" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 30 -c:a aac -ac 2 -shortest "$3"
}

# Wall seconds, peak resident kilobytes and CPU seconds of a command: "seconds kilobytes cpu".
measure() {
    local out=$work/time.txt
    /usr/bin/time -f '%e %M %U %S' -o "$out" taskset -c "$cores" "$@" >/dev/null 2>&1
    awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$out"
}

encode=(-c:v libx264 -preset veryfast -crf 18 -profile:v high -pix_fmt yuv420p
    -c:a aac -b:a 256k -ac 2 -movflags +faststart -threads 2)

clip 1920x1080 10 "$work/clip.mp4"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), pinned to $cores"

# Source 2.5 s to 7.5 s at half speed (pitch kept), the rest as it is; the zoom crops 80 x 45
# pixels from each side and scales back to 1920 x 1080.
graph="[0:v]split=3[v0][v1][v2];\
[v0]trim=0:2.5,setpts=PTS-STARTPTS[va];\
[v1]trim=2.5:7.5,setpts=2*(PTS-STARTPTS)[vb];\
[v2]trim=7.5:10,setpts=PTS-STARTPTS[vc];\
[va][vb][vc]concat=n=3:v=1:a=0,fps=30,crop=1760:990:80:45,scale=1920:1080:flags=bilinear[v];\
[0:a]asplit=3[a0][a1][a2];\
[a0]atrim=0:2.5,asetpts=PTS-STARTPTS[aa];\
[a1]atrim=2.5:7.5,asetpts=PTS-STARTPTS,atempo=0.5[ab];\
[a2]atrim=7.5:10,asetpts=PTS-STARTPTS[ac];\
[aa][ab][ac]concat=n=3:v=0:a=1,aresample=48000[a]"

ratios=()
for i in $(seq 1 "$pairs"); do
    rm -f "$work/vantro.mov" "$work/ffmpeg.mov"
    read -r t_render _ c_render < <(measure "$render" "$work/clip.mp4" -o "$work/vantro.mov" \
        --speed 0.25:0.745=0.5 --quiet)
    read -r t_ffmpeg _ c_ffmpeg < <(measure ffmpeg -nostdin -y -i "$work/clip.mp4" \
        -filter_complex "$graph" -map '[v]' -map '[a]' "${encode[@]}" "$work/ffmpeg.mov")
    ratio=$(awk -v a="$t_render" -v b="$t_ffmpeg" 'BEGIN { printf "%.3f", a / b }')
    ratios+=("$ratio")
    printf 'pair %d: vantro-render %.2f s (cpu %.2f s), ffmpeg %.2f s (cpu %.2f s), ratio %s\n' \
        "$i" "$t_render" "$c_render" "$t_ffmpeg" "$c_ffmpeg" "$ratio"
done
d_render=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/vantro.mov")
d_ffmpeg=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/ffmpeg.mov")
n_out=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets \
    -of csv=p=0 "$work/vantro.mov")
n_in=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets \
    -of csv=p=0 "$work/clip.mp4")
read -r t_floor _ _ < <(measure ffmpeg -nostdin -y -i "$work/clip.mp4" "${encode[@]}" \
    "$work/floor.mov")
floor=$(awk -v t="$t_floor" -v o="$n_out" -v i="$n_in" 'BEGIN { printf "%.2f", t * o / i }')
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
printf 'movies: vantro %.2f s, ffmpeg %.2f s (%s frames)\n' "$d_render" "$d_ffmpeg" "$n_out"
printf 'transcode floor %.2f s (%.2f s for %s frames, scaled to %s)\n' "$floor" "$t_floor" \
    "$n_in" "$n_out"
printf 'median ratio %s over %d pairs (target <= 0.90)\n' "$median" "$pairs"
awk -v r="$median" 'BEGIN { exit !(r <= 0.90) }' || status=1

# The export options against ffmpeg doing the same: a 4K clip saved at 1080p (the editor's zoom,
# then the downscale, in one resampling on both sides), and a 30 fps clip saved at 60 fps
# (frames repeated on both sides). Same encoder settings; alternating pairs, the median ratio.
option_case() { # name input "vantro options" "ffmpeg filter"
    local name=$1 input=$2 options=$3 filter=$4 rs=()
    for i in $(seq 1 "$pairs"); do
        rm -f "$work/o_vantro.mov" "$work/o_ffmpeg.mov"
        # shellcheck disable=SC2086
        read -r tv _ _ < <(measure "$render" "$input" -o "$work/o_vantro.mov" $options --quiet)
        read -r tf _ _ < <(measure ffmpeg -nostdin -y -i "$input" -vf "$filter" "${encode[@]}" \
            "$work/o_ffmpeg.mov")
        rs+=("$(awk -v a="$tv" -v b="$tf" 'BEGIN { printf "%.3f", a / b }')")
        printf '%s pair %d: vantro-render %.2f s, ffmpeg %.2f s\n' "$name" "$i" "$tv" "$tf"
    done
    local m
    m=$(printf '%s\n' "${rs[@]}" | sort -n | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    printf '%s: %s, median ratio %s (target <= 0.90)\n' "$name" \
        "$(ffprobe -v error -select_streams v -show_entries stream=width,height,avg_frame_rate \
            -of csv=p=0 "$work/o_vantro.mov")" "$m"
    awk -v r="$m" 'BEGIN { exit !(r <= 0.90) }' || status=1
}
[ -f "$work/3840x2160.mp4" ] || clip 3840x2160 2 "$work/3840x2160.mp4"
option_case "4K to 1080p" "$work/3840x2160.mp4" "--size 1080p" \
    "crop=3680:2070:80:45,scale=1920:1080:flags=bilinear"
option_case "30 to 60 fps" "$work/clip.mp4" "--fps 60" \
    "crop=1760:990:80:45,scale=1920:1080:flags=bilinear,fps=60"

if [ "${VANTRO_BENCH_MEMORY:-1}" != 0 ]; then
    # size seconds crop (45 px off the short side, proportionally more off the long one)
    for job in "1920x1080 10 1760:990:80:45" "3840x2160 2 3680:2070:80:45" \
        "7680x4320 1 7520:4230:80:45" "7680x4320 1 7520:4230:80:45 1080p"; do
        read -r size seconds crop to <<<"$job"
        [ -f "$work/$size.mp4" ] || clip "$size" "$seconds" "$work/$size.mp4"
        rm -f "$work/m_vantro.mov" "$work/m_ffmpeg.mov"
        # With a size (8K saved at 1080p) both sides scale down to 1920x1080.
        out=${size/x/:}
        [ -z "$to" ] || out=1920:1080
        read -r tv kv _ < <(measure "$render" "$work/$size.mp4" -o "$work/m_vantro.mov" \
            ${to:+--size "$to"} --quiet)
        read -r tf kf _ < <(measure ffmpeg -nostdin -y -i "$work/$size.mp4" \
            -vf "crop=$crop,scale=$out:flags=bilinear" "${encode[@]}" "$work/m_ffmpeg.mov")
        printf 'peak memory %s%s (%s s): vantro-render %d MB (%.1f s), ffmpeg %d MB (%.1f s)\n' \
            "$size" "${to:+ to $to}" "$seconds" $((kv / 1024)) "$tv" $((kf / 1024)) "$tf"
        [ "$kv" -le "$kf" ] || status=1
    done
    # Too little address space for a 4K export: a message about memory and exit code 4.
    rm -f "$work/m_vantro.mov"
    set +e
    prlimit --as=$((500 << 20)) taskset -c "$cores" "$render" "$work/3840x2160.mp4" \
        -o "$work/m_vantro.mov" --quiet >/dev/null 2>"$work/limited.txt"
    code=$?
    set -e
    message=$(tail -1 "$work/limited.txt")
    printf 'under a 500 MB address-space limit: exit %s, "%s"\n' "$code" "$message"
    { [ "$code" = 4 ] && [[ $message == *"not enough memory"* ]]; } || status=1
fi
exit $status
