#!/usr/bin/env bash
# Regenerates every file in sound/ from the synthesiser in tools/sound/: renders 48 kHz WAVs, encodes the music and
# the gauge sound as Ogg Vorbis, the other effects as MP3, keeps the drum roll as WAV, then decodes everything again
# and checks lengths, loop seams and peaks. Running it twice gives the same files.
# Needs python3, vorbis-tools (oggenc, oggdec) and lame.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in python3 oggenc oggdec lame; do
  command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing (apt-get install vorbis-tools lame)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 -B tools/sound/render.py "$work"
mkdir -p sound

# A fixed stream serial number keeps the Ogg files byte-identical from run to run.
for name in penguinloop stageloop gaugemax; do
  oggenc --quiet --quality 4 --serial 20240229 --output "sound/$name.ogg" "$work/$name.wav"
done
for name in clear defeat ban miss; do
  lame --quiet --cbr -b 160 -q 2 "$work/$name.wav" "sound/$name.mp3"
done
cp "$work/dramrole.wav" sound/dramrole.wav

python3 -B tools/sound/check.py "$work" sound
