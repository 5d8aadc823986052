#!/bin/sh
# The live preview beside ffplay, under one Xvfb and one null-sink PulseAudio (48 kHz), in
# alternating runs: new frames per second, skipped frames, beep - flash offset (mean / sd / worst,
# each against a control window recorded alongside), the longest still picture, play to first
# motion, press to the new picture, CPU seconds. Not run by CI.
#
#   bench/Playback/live_preview.sh [--runs N] [--stroke none|slow|fast] [--fps 30|60]
#                                  [--size WxH] [--cores 0,1] [--sink-latency MS]
#                                  [--client-latency MS]
here=$(dirname "$0")
exec python3 "$here/../../tests/E2e/LivePreviewMeasure.py" --players vantro,ffplay "$@"
