#!/usr/bin/env bash
# vantro-render against the ffmpeg CLI doing the same job on two cores: a 10 s 1080p30 clip with
# sound, one 0.5x stroke over its middle half, the editor's zoom on every frame, H.264 High at
# the export's settings (CRF 18, preset veryfast, yuv420p) and AAC 256 kb/s in a fast-start .mov.
# Usage: bench/Engine/render_vs_ffmpeg.sh [path/to/vantro-render]
# Prints both wall times and their ratio; exits 1 when vantro-render is slower than ffmpeg.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
render=${1:-$root/build/release/src/Cli/vantro-render}
[ -x "$render" ] || { echo "no vantro-render at $render" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTRO_EXPORT_DIR=$work/exports

ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 30 -c:a aac -ac 2 -shortest "$work/clip.mp4"

seconds() { # wall seconds of a command
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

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

t_render=$(seconds taskset -c ${VANTRO_BENCH_CORES:-0,1} "$render" "$work/clip.mp4" -o "$work/vantro.mov" \
    --speed 0.25:0.745=0.5 --quiet)
t_ffmpeg=$(seconds taskset -c ${VANTRO_BENCH_CORES:-0,1} ffmpeg -nostdin -y -i "$work/clip.mp4" -filter_complex "$graph" \
    -map '[v]' -map '[a]' -c:v libx264 -preset veryfast -crf 18 -profile:v high -pix_fmt yuv420p \
    -c:a aac -b:a 256k -ac 2 -movflags +faststart -threads 2 "$work/ffmpeg.mov")

d_render=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/vantro.mov")
d_ffmpeg=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/ffmpeg.mov")
ratio=$(awk -v a="$t_render" -v b="$t_ffmpeg" 'BEGIN { print a / b }')
printf 'vantro-render %.2f s (movie %.2f s)\nffmpeg        %.2f s (movie %.2f s)\nratio %.3f\n' \
    "$t_render" "$d_render" "$t_ffmpeg" "$d_ffmpeg" "$ratio"
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.0) }'
