#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets into DIR/<target>/: tiny movies in every container
# the editor opens, PNGs in every pixel layout the reader handles, manifests and command lines.
set -euo pipefail
out=${1:?usage: make-seeds.sh DIR}
mkdir -p "$out"/{AssetFuzzer,PngFuzzer,ManifestFuzzer,RenderOptionsFuzzer,DraftFuzzer,SettingsFuzzer}
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
picture="testsrc2=size=64x48:rate=10:duration=0.5"
sound="sine=frequency=440:sample_rate=22050:duration=0.5"

a=$out/AssetFuzzer
ff -f lavfi -i "$picture" -f lavfi -i "$sound" -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
    -c:a aac -b:a 32k -shortest "$a/h264-aac.mp4"
ff -f lavfi -i "$picture" -f lavfi -i "$sound" -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
    -c:a aac -b:a 32k -shortest -metadata:s:v:0 rotate=90 "$a/rotated.mov"
ff -f lavfi -i "$picture" -f lavfi -i "$sound" -c:v libx264 -preset ultrafast -bf 2 \
    -pix_fmt yuv420p -c:a libmp3lame -b:a 32k -shortest "$a/h264-mp3.mkv"
ff -f lavfi -i "$picture" -f lavfi -i "$sound" -c:v mpeg4 -q:v 10 -c:a pcm_s16le -shortest \
    "$a/mpeg4-pcm.avi"
ff -f lavfi -i "$picture" -f lavfi -i "$sound" -c:v libvpx -b:v 50k -c:a libvorbis -shortest \
    "$a/vp8-vorbis.webm"
ff -f lavfi -i "$picture" -f lavfi -i "$sound" -c:v libvpx-vp9 -b:v 50k -c:a libopus -b:a 24k \
    -shortest "$a/vp9-opus.webm"
ff -f lavfi -i "$picture" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -movflags +faststart \
    "$a/picture-only.mp4"
ff -f lavfi -i "$sound" -c:a aac -b:a 32k "$a/sound-only.m4a"

p=$out/PngFuzzer
for format in rgb24 rgba gray ya8 gray16be rgb48be rgba64be pal8 monob; do
    ff -f lavfi -i "testsrc2=size=17x9" -frames:v 1 -pix_fmt $format "$p/$format.png"
done

m=$out/ManifestFuzzer
digest=$(printf 'x' | sha256sum | cut -c1-64)
printf '{"format": 1, "resources": {"a_by_b_vantro": {"file": "a_by_b_vantro.mp3", "size": 1, "sha256": "%s"}}}' \
    "$digest" > "$m/one.json"
printf '{"resources": {"x": {"file": "../x", "size": 1, "sha256": "%s"}, "y": {"file": "manifest.json", "size": 2, "sha256": "%s"}, "z": {"file": "z.mp3", "size": 1.5, "sha256": "00"}}}' \
    "$digest" "$digest" > "$m/refused.json"
printf '{"resources": {}}' > "$m/empty.json"
printf '[1, 2, {"resources": null}]' > "$m/array.json"

o=$out/RenderOptionsFuzzer
line() { local name=$1; shift; printf '%s\0' "$@" | head -c -1 > "$o/$name"; }
line plain in.mp4 -o out.mov
line strokes in.mp4 -o out.mov --speed 0:0.5=0.5 --speed "0.5:0.25= 2" --effect 0:1=rainbow
line music in.mp4 -o out.mov --music morning-tide_by_ada-marlowe_vantro --video-volume 0.5 \
    --music-volume 1 -y
line frame in.mp4 -o out.png --frame 1e308 --quiet
line help --help
line list --list-music
line links in.mp4 -o /dev/null --overwrite

d=$out/DraftFuzzer
snap='{"position": 0.5, "values": [[1.0, 3], [0.5, 2]], "colors": [[[1, 0, 0, 0.5], 4]]}'
esnap='{"position": 0, "values": [["none", 4], ["glitch", 1]], "colors": []}'
printf '{"format": "vantro-draft", "version": 1, "source": {"path": "/v/a.mov", "size": 10, "modifiedNs": 5, "fingerprint": "0123456789abcdef"}, "editedAtMs": 1, "editedSeconds": 0.6, "slices": 5, "speeds": [[1.0, 3], [0.5, 2]], "effects": [["none", 4], ["rainbow", 1]], "music": {"path": "/m.mp3", "catalogueTag": "t"}, "videoVolume": 1, "musicVolume": 0.5, "position": 0.2, "undo": {"speed": {"history": [%s], "redo": [%s]}, "effect": {"history": [%s], "redo": []}}}' \
    "$snap" "$snap" "$esnap" > "$d/full.json"
tsnap='{"position": 0.5, "values": [[1.0, 5]], "colors": [], "trim": {"start": 0.1, "end": 0.6}}'
printf '{"format": "vantro-draft", "version": 2, "source": {"path": "/v/a.mov", "size": 10, "modifiedNs": 5, "fingerprint": "0123456789abcdef"}, "editedAtMs": 1, "editedSeconds": 0.5, "slices": 5, "speeds": [[1.0, 5]], "effects": [["none", 5]], "music": null, "videoVolume": 1, "musicVolume": 1, "position": 0.2, "trim": {"start": 0.1, "end": 0.6}, "undo": {"speed": {"history": [%s], "redo": []}, "effect": {"history": [], "redo": []}}}' \
    "$tsnap" > "$d/trimmed.json"
printf '{"format": "vantro-draft", "version": 3}' > "$d/newer.json"
printf '{"format": "vantro-draft", "version": 1, "slices": 99999999, "speeds": [[1.0, 99999999]]}' > "$d/huge.json"

s=$out/SettingsFuzzer
printf '[General]\nwasShowedOnboardingKey=true\ntopListKey="[\\"a_by_b_vantro\\",3,2.5,null]"\nscreenSize="[\\"60000x844\\"]"\nwindowScale="[40]"\n' > "$s/values.conf"
printf '[General]\nmusicPackSource=  file:///srv/pack  \nmusicPackStallTimeoutMs=-5\nremoteConfigURL=http://127.0.0.1/\n' > "$s/text.conf"
printf '[General\n\001\002remoteConfigURL="http://x\n' > "$s/malformed.conf"
