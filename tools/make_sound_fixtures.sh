#!/usr/bin/env bash
# Regenerates the MP3 fixture of the kit's sound tests (there is no MP3 encoder library to make it in code):
# a quarter second of a 440 Hz sine at half scale on the left channel, silence on the right, 44.1 kHz.
# Needs sox and lame (Debian packages sox and lame).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 1 -b 16 "$work/left.wav" synth 0.25 sine 440 vol 0.5
sox -n -r 44100 -c 1 -b 16 "$work/right.wav" trim 0 0.25
sox -M "$work/left.wav" "$work/right.wav" "$work/tone.wav"
lame --quiet -m s -b 128 --noreplaygain --tt "" "$work/tone.wav" tests/fixtures/left_tone.mp3
