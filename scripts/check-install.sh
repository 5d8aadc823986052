#!/usr/bin/env bash
# Checks Vantro installed as a desktop application, from a built tree (build/$VANTRO_PRESET,
# ci by default): the desktop entry and the AppStream metadata are valid, `cmake --install` into
# a temporary prefix lays out the programs, resources, launcher, icon, metadata and manual page,
# the installed vantro-render renders a generated clip with the installed resources and music
# pack, and the Debian package holds the same tree with runtime dependencies only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${VANTRO_PRESET:-ci}
build=$root/build/$preset
if [ ! -x "$build/src/Cli/vantro-render" ]; then
    echo "check-install: build the $preset preset first (cmake --build --preset $preset)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check-install: $*" >&2
    exit 1
}

echo "== desktop entry and AppStream metadata"
desktop-file-validate "$root/data/vantro.desktop"
appstreamcli validate --no-net "$root"/data/*.metainfo.xml

echo "== install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/vantro-render share/vantro/manifest.stamp share/vantro/music-pack/manifest.json \
    share/man/man1/vantro-render.1.gz; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -z "$(find "$prefix/share/vantro" -name CMakeFiles -o -name '*.cmake')" ] ||
    fail "build files were installed with the resources"
# The manual page renders without warnings.
warnings=$(zcat "$prefix/share/man/man1/vantro-render.1.gz" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "the manual page has problems: $warnings"
# Whether the build has the editor (a stale binary of an earlier configuration does not count).
# Outputs are captured before grep looks at them: a writer cut off by `grep -q` fails the pipe.
targets=$(cmake --build "$build" --target help)
if grep '^vantro:' <<<"$targets" >/dev/null; then
    for f in bin/vantro share/applications/vantro.desktop \
        share/icons/hicolor/scalable/apps/vantro.svg share/metainfo/app.vantro.Vantro.metainfo.xml; do
        [ -e "$prefix/$f" ] || fail "$f is not installed"
    done
    # The terms page's web view, opened on demand from lib/vantro beside bin/.
    [ -n "$(find "$prefix" -path '*/vantro/libvantro_terms_view.so')" ] ||
        fail "the terms page's module is not installed"
    # The codecs, opened by the editor once its first window is painted.
    [ -n "$(find "$prefix" -path '*/vantro/libvantro_codecs.so')" ] ||
        fail "the codecs module is not installed"
    # The sound device's outputs (Qt Multimedia, PulseAudio), opened after the first paint too.
    [ -n "$(find "$prefix" -path '*/vantro/libvantro_sound.so')" ] ||
        fail "the sound outputs' module is not installed"
    desktop-file-validate "$prefix/share/applications/vantro.desktop"
    appstreamcli validate --no-net "$prefix/share/metainfo/app.vantro.Vantro.metainfo.xml"
    # The installed editor starts (its libraries resolve) and answers on its command line.
    usage=$("$prefix/bin/vantro" --help) || fail "the installed vantro does not start"
    grep '^usage: vantro' <<<"$usage" >/dev/null || fail "the installed vantro printed no usage"
else
    echo "(no editor in this build: the launcher, icon and metadata are not installed)"
fi

echo "== the installed vantro-render on a generated clip"
# A user of their own: nothing from the caller's settings, cache or resource override.
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config
export TMPDIR=$work
unset VANTRO_RESOURCES_DIR VANTRO_EXPORT_DIR
mkdir -p "$HOME"
render=$prefix/bin/vantro-render
clip=$work/clip.mp4
ffmpeg -loglevel error -f lavfi -i testsrc2=size=320x180:rate=30:duration=2 \
    -f lavfi -i sine=frequency=440:duration=2 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$clip"
tag=$("$render" --list-music | awk 'NR == 2 { print $1 }')
[ -n "$tag" ] || fail "the installed renderer lists no music"
# Half speed over the middle half: 0.5 s + 2 s + 0.5 s; the music comes from the installed pack.
"$render" "$clip" -o "$work/out.mov" --speed 0.25:0.75=0.5 --effect 0:0.5=snow --music "$tag" \
    --quiet >/dev/null
listing=$("$render" --list-music)
grep "^$tag .*downloaded$" <<<"$listing" >/dev/null || fail "the track $tag was not fetched"
streams=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$work/out.mov" | sort | tr '\n' ' ')
[ "$streams" = "aac h264 " ] || fail "the movie has the streams '$streams', not H.264 and AAC"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/out.mov")
awk -v d="$duration" 'BEGIN { exit !(d > 2.85 && d < 3.25) }' ||
    fail "the movie lasts $duration s, not about 3 s"
# The effects read the installed resources: once the installed snow footage is gone, the snow
# effect draws no snow (it hands the frame on as it is).
"$render" "$clip" -o "$work/plain.png" --frame 0.5 --quiet
"$render" "$clip" -o "$work/snow.png" --effect 0:1=snow --frame 0.5 --quiet
! cmp -s "$work/plain.png" "$work/snow.png" || fail "the snow effect changed nothing"
rm "$prefix/share/vantro/snow.mov"
"$render" "$clip" -o "$work/nosnow.png" --effect 0:1=snow --frame 0.5 --quiet
! cmp -s "$work/snow.png" "$work/nosnow.png" || fail "the renderer read resources that are not installed"

echo "== Debian package"
(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake") \
    >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/package/vantro_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case "$depends" in *-dev*) fail "the package depends on development packages" ;; esac
case "$depends" in *libavcodec*) ;; *) fail "the package does not depend on FFmpeg's libraries" ;; esac
if grep '^vantro:' <<<"$targets" >/dev/null; then
    case "$depends" in *libqt6webenginewidgets*) ;; *) fail "the package misses the terms page's web engine" ;; esac
fi
dpkg-deb -x "$deb" "$work/unpacked"
"$work/unpacked/usr/bin/vantro-render" "$clip" -o "$work/packaged.png" --effect 0:1=snow --frame 0.5 --quiet
cmp -s "$work/snow.png" "$work/packaged.png" || fail "the packaged renderer draws another frame"
echo "check-install: all good ($(du -h "$deb" | cut -f1) package)"
