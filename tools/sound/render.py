"""Renders every game sound as a 48 kHz 16-bit stereo WAV into the folder given on the command line.

usage: python3 render.py OUT_FOLDER [NAME ...]
Music is written with its loop start in samples beside it (NAME.loop), for the encoder script's checks.
"""

import math
import os
import sys

import effects
import penguinloop
import stageloop
import synth

# Loudness targets in dBFS RMS. Music sits a little under the effects so that hits and jingles read over it;
# every peak stays under PEAK_CEILING so that lossy encoding, which adds a little overshoot, cannot clip.
MUSIC_RMS = -19.0
EFFECT_RMS = -16.0
PEAK_CEILING = -2.5
EFFECT_SQUASH_DB = 4.0

MUSIC = {'penguinloop': penguinloop.song, 'stageloop': stageloop.song}
EFFECTS = {
    'clear': (effects.clear, EFFECT_RMS),
    'defeat': (effects.defeat, EFFECT_RMS),
    'gaugemax': (effects.gauge_max, EFFECT_RMS),
    'ban': (effects.ban, EFFECT_RMS + 1.0),  # short and frequent: a touch louder reads as punch, not as noise
    'miss': (effects.miss, EFFECT_RMS),
    'dramrole': (effects.drum_roll, EFFECT_RMS - 1.0),
}


def dbfs(value):
    return 20 * math.log10(max(value, 1e-12))


def render_music(name, out):
    song = MUSIC[name]()
    bus, join = song.render()
    join_text = 'exact' if join == 0 else f'{dbfs(join / max(1e-12, bus.peak())):.1f} dB below peak'
    bus.level_to(MUSIC_RMS, PEAK_CEILING)
    bus.write_wav(os.path.join(out, name + '.wav'))
    with open(os.path.join(out, name + '.loop'), 'w') as f:
        f.write(f'{song.loop_start} {song.length}\n')
    print(f'{name}: {song.length / synth.RATE:.3f} s, loop from {song.loop_start / synth.RATE:.3f} s, '
          f'intro-to-loop join mismatch {join_text}, '
          f'rms {dbfs(bus.rms()):.1f} dBFS, peak {dbfs(bus.peak()):.1f} dBFS')


def render_effect(name, out):
    make, rms = EFFECTS[name]
    bus = make()
    bus.level_to(rms, PEAK_CEILING, EFFECT_SQUASH_DB)
    bus.write_wav(os.path.join(out, name + '.wav'))
    print(f'{name}: {bus.length / synth.RATE:.3f} s, '
          f'rms {dbfs(bus.rms()):.1f} dBFS, peak {dbfs(bus.peak()):.1f} dBFS')


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    names = argv[2:] or list(MUSIC) + list(EFFECTS)
    for name in names:
        if name in MUSIC:
            render_music(name, out)
        elif name in EFFECTS:
            render_effect(name, out)
        else:
            print(f'unknown sound {name!r}', file=sys.stderr)
            return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
