"""Measures the encoded sounds the way the game will hear them, and fails when one is out of bounds.

usage: python3 check.py RENDER_FOLDER SOUND_FOLDER
RENDER_FOLDER holds render.py's output (NAME.wav and, for music, NAME.loop); SOUND_FOLDER the encoded files.
Every file is decoded again (oggdec, lame --decode) and checked for: peak at or under -1 dBFS; for music, a decoded
length equal to the rendered one, a wrap from the last sample to the loop start no steeper than the music's own
steps around it, and a last tenth of a second that sounds like the tenth before the loop start (so that the wrap
continues the music as the first pass did).
"""

import array
import math
import os
import subprocess
import sys
import tempfile
import wave

PEAK_LIMIT_DBFS = -1.0
SEAM_WINDOW = 480  # 10 ms either side of the wrap: the steps the seam is compared with
LEAD_IN = 4800  # the tenth of a second before the end and before the loop start, compared by correlation
# Both are rendered sample-identical; what is left is the codec's own noise, largest on noisy drums (a snare fill
# decodes at about 0.95). A loop start one sample off scores about 0.8.
MIN_LEAD_IN_CORRELATION = 0.9


def read_wav(path):
    with wave.open(path, 'rb') as f:
        channels = f.getnchannels()
        if f.getsampwidth() != 2:
            raise ValueError(f'{path}: 16-bit samples expected')
        data = array.array('h', f.readframes(f.getnframes()))
        rate = f.getframerate()
    if sys.byteorder == 'big':
        data.byteswap()
    return [data[c::channels] for c in range(channels)], rate


def decode(path, folder):
    out = os.path.join(folder, os.path.basename(path) + '.wav')
    if path.endswith('.ogg'):
        subprocess.run(['oggdec', '-Q', '-o', out, path], check=True)
    elif path.endswith('.mp3'):
        subprocess.run(['lame', '--quiet', '--decode', path, out], check=True)
    else:
        return path
    return out


def dbfs(value):
    return 20 * math.log10(max(value, 1e-9) / 32768)


def seam_report(channels, loop_start, length):
    """Largest wrap step over all channels, and the largest ordinary step within SEAM_WINDOW of the seam."""
    worst_seam = 0
    worst_local = 0
    for x in channels:
        worst_seam = max(worst_seam, abs(x[loop_start] - x[length - 1]))
        around = list(x[length - SEAM_WINDOW:length]) + list(x[loop_start:loop_start + SEAM_WINDOW])
        steps = [abs(b - a) for a, b in zip(around, around[1:])]
        del steps[SEAM_WINDOW - 1]  # that pair is the wrap itself
        worst_local = max(worst_local, max(steps))
    return worst_seam, worst_local


def correlation(x, first_a, first_b, count):
    a = x[first_a:first_a + count]
    b = x[first_b:first_b + count]
    mean_a = sum(a) / count
    mean_b = sum(b) / count
    product = sum((p - mean_a) * (q - mean_b) for p, q in zip(a, b))
    square_a = sum((p - mean_a) ** 2 for p in a)
    square_b = sum((q - mean_b) ** 2 for q in b)
    return product / math.sqrt(square_a * square_b) if square_a and square_b else 0.0


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    rendered, sounds = argv[1], argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for name in sorted(os.listdir(sounds)):
            if not name.endswith(('.ogg', '.mp3', '.wav')):
                continue
            stem = name.rsplit('.', 1)[0]
            channels, rate = read_wav(decode(os.path.join(sounds, name), scratch))
            frames = len(channels[0])
            peak = max(max(map(abs, c)) for c in channels)
            rms = math.sqrt(sum(sum(v * v for v in c) for c in channels) / (frames * len(channels)))
            line = (f'{name:16} {frames / rate:7.3f} s  {rate} Hz  {len(channels)} ch  '
                    f'peak {dbfs(peak):6.2f} dBFS  rms {dbfs(rms):6.2f} dBFS')
            if dbfs(peak) > PEAK_LIMIT_DBFS:
                failures.append(f'{name}: peak {dbfs(peak):.2f} dBFS over {PEAK_LIMIT_DBFS}')
            loop_file = os.path.join(rendered, stem + '.loop')
            if os.path.exists(loop_file):
                with open(loop_file) as f:
                    loop_start, length = (int(v) for v in f.read().split())
                if frames != length:
                    failures.append(f'{name}: decoded {frames} frames, rendered {length}')
                else:
                    seam, local = seam_report(channels, loop_start, length)
                    lead_in = min(correlation(c, length - LEAD_IN, loop_start - LEAD_IN, LEAD_IN) for c in channels)
                    line += (f'\n{"":16} loop {loop_start / rate:.3f}..{length / rate:.3f} s: wrap step {seam}, '
                             f'largest step within 10 ms of it {local}, lead-in correlation {lead_in:.4f}')
                    if seam > local:
                        failures.append(f'{name}: the wrap jumps by {seam}, more than any step around it ({local})')
                    if lead_in < MIN_LEAD_IN_CORRELATION:
                        failures.append(f'{name}: the end does not lead into the loop start as the intro does '
                                        f'(correlation {lead_in:.3f})')
            print(line)
    for failure in failures:
        print('FAIL ' + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
