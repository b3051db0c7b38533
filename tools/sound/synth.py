"""Voices of the game's little chip synthesiser: band-limited wavetables, envelopes, drums and a stereo mix bus.

Everything is deterministic (noise comes from one seeded generator), so a rerun writes identical samples.
Only the standard library is used; the hot loops are list comprehensions over precomputed tables.
"""

import array
import cmath
import math
import random
import wave
from itertools import accumulate

RATE = 48000  # the kit mixes at 48 kHz, so nothing gets resampled on the way to the speakers
TABLE_BITS = 12
TABLE_SIZE = 1 << TABLE_BITS
TABLE_MASK = TABLE_SIZE - 1
HIGHEST_PARTIAL_HZ = 18000.0  # partials above this are left out, which keeps high notes free of aliasing
PARTIAL_LEVELS = (1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512)


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def seconds(count):
    return int(round(count * RATE))


def _inverse_fft(spectrum):
    """In-place radix-2 inverse transform of a complex list whose length is a power of two."""
    n = len(spectrum)
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            spectrum[i], spectrum[j] = spectrum[j], spectrum[i]
    size = 2
    while size <= n:
        step = cmath.exp(2j * math.pi / size)
        half = size >> 1
        twiddles = [step ** k for k in range(half)]
        for start in range(0, n, size):
            for k in range(half):
                a = spectrum[start + k]
                b = spectrum[start + k + half] * twiddles[k]
                spectrum[start + k] = a + b
                spectrum[start + k + half] = a - b
        size <<= 1
    return spectrum


def _cosine_table(coefficient, partials):
    """One period of sum(coefficient(k) * cos(2 pi k t)) for k = 1..partials."""
    spectrum = [0j] * TABLE_SIZE
    for k in range(1, min(partials, TABLE_SIZE // 2 - 1) + 1):
        c = coefficient(k)
        spectrum[k] = c / 2
        spectrum[TABLE_SIZE - k] = c / 2
    return array.array('d', (v.real for v in _inverse_fft(spectrum)))


def _pulse_coefficient(duty):
    return lambda k: 4.0 / (k * math.pi) * math.sin(k * math.pi * duty)


def _triangle_coefficient(k):
    return 8.0 / (math.pi * math.pi * k * k) if k % 2 else 0.0


_tables = {}


def wavetable(shape, hz):
    """The table for `shape` ('pulse12', 'pulse25', 'pulse50', 'triangle') with as many partials as fit."""
    allowed = max(1, int(HIGHEST_PARTIAL_HZ / hz))
    partials = max(level for level in PARTIAL_LEVELS if level <= allowed)
    key = (shape, partials)
    if key not in _tables:
        if shape == 'triangle':
            coefficient = _triangle_coefficient
        else:
            coefficient = _pulse_coefficient(int(shape[5:]) / 100.0)
        _tables[key] = _cosine_table(coefficient, partials)
    return _tables[key]


def oscillator(shape, hz, count, vibrato_depth=0.0, vibrato_hz=5.5, vibrato_delay=0.0, glide_to=None):
    """`count` samples of a tone; vibrato depth is in semitones, a glide moves the pitch linearly in log."""
    table = wavetable(shape, max(hz, glide_to or hz))
    base = hz * TABLE_SIZE / RATE
    if not vibrato_depth and glide_to is None:
        return [table[int(base * i) & TABLE_MASK] for i in range(count)]
    delay = seconds(vibrato_delay)
    ratio_step = math.log(glide_to / hz) / max(1, count) if glide_to else 0.0
    w = 2 * math.pi * vibrato_hz / RATE
    semitone = math.log(2) / 12 * vibrato_depth

    def increment(i):
        wobble = semitone * math.sin(w * (i - delay)) * min(1.0, (i - delay) / RATE * 4) if i > delay else 0.0
        return base * math.exp(ratio_step * i + wobble)

    phases = accumulate((increment(i) for i in range(count)), initial=0.0)
    return [table[int(p) & TABLE_MASK] for p, _ in zip(phases, range(count))]


def envelope(count, gate, attack=0.004, decay=0.08, sustain=0.7, release=0.03):
    """ADSR over `count` samples; the key is held for `gate` samples, then released linearly to silence."""
    a = max(1, seconds(attack))
    d = max(1, seconds(decay))
    r = max(1, seconds(release))
    gate = min(gate, count - r) if count > r else count
    out = []
    level = 0.0
    for i in range(max(0, gate)):
        if i < a:
            level = i / a
        elif i < a + d:
            level = 1.0 - (1.0 - sustain) * (i - a) / d
        else:
            level = sustain
        out.append(level)
    held = level
    out.extend(held * (1.0 - i / r) for i in range(min(r, count - len(out))))
    out.extend([0.0] * (count - len(out)))
    return out


def decay_curve(count, half_life):
    k = math.log(0.5) / max(1, seconds(half_life))
    return [math.exp(k * i) for i in range(count)]


def fade_tail(samples, fade):
    """Lets a sound end at silence rather than on a cut."""
    n = min(len(samples), seconds(fade))
    start = len(samples) - n
    for i in range(n):
        samples[start + i] *= 1.0 - (i + 1) / n
    return samples


def multiply(a, b):
    return [x * y for x, y in zip(a, b)]


_noise_source = random.Random(20240229)
NOISE = [_noise_source.uniform(-1.0, 1.0) for _ in range(RATE * 2)]


def noise(count, offset=0):
    start = offset % (len(NOISE) - count) if count < len(NOISE) else 0
    return NOISE[start:start + count] if count <= len(NOISE) else (NOISE * (count // len(NOISE) + 1))[:count]


def chip_noise(count, period, offset=0):
    """Sample-and-hold noise, held for `period` samples: the coarse hiss of a chip's noise channel."""
    base = noise(count // period + 2, offset)
    return [base[i // period] for i in range(count)]


def one_pole_lowpass(samples, cutoff_hz):
    k = 1.0 - math.exp(-2 * math.pi * cutoff_hz / RATE)
    out = []
    y = 0.0
    for x in samples:
        y += k * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff_hz):
    low = one_pole_lowpass(samples, cutoff_hz)
    return [x - y for x, y in zip(samples, low)]


def sweeping_lowpass(samples, start_hz, end_hz):
    """A one-pole low-pass whose cutoff moves exponentially from start_hz to end_hz over the sound."""
    n = max(1, len(samples))
    ratio = math.log(end_hz / start_hz) / n
    out = []
    y = 0.0
    two_pi = 2 * math.pi / RATE
    for i, x in enumerate(samples):
        k = 1.0 - math.exp(-two_pi * start_hz * math.exp(ratio * i))
        y += k * (x - y)
        out.append(y)
    return out


class Bus:
    """A stereo mix buffer of a fixed length; material mixed past its end is kept in an overhang."""

    def __init__(self, length, overhang=seconds(4.0)):
        self.length = length
        self.left = array.array('d', bytes(8 * (length + overhang)))
        self.right = array.array('d', bytes(8 * (length + overhang)))

    def mix(self, start, samples, gain=1.0, pan=0.0, end=None):
        """Adds mono `samples` at `start`, panned -1 (left) .. 1 (right); nothing is written at or past `end`."""
        if start < 0:
            samples = samples[-start:]
            start = 0
        limit = min(len(self.left), end if end is not None else len(self.left))
        samples = samples[:max(0, limit - start)]
        stop = start + len(samples)
        angle = (pan + 1.0) * math.pi / 4
        for channel, g in ((self.left, gain * math.cos(angle) * math.sqrt(2)),
                           (self.right, gain * math.sin(angle) * math.sqrt(2))):
            channel[start:stop] = array.array('d', [a + g * b for a, b in zip(channel[start:stop], samples)])

    def overhang(self, channel):
        return channel[self.length:]

    def fold_overhang(self, loop_start):
        """Adds what rang on past the end into the loop's beginning, so the wrap from end to loop start is
        exactly the sound that would have followed, and cuts the buffer to its length."""
        for channel in (self.left, self.right):
            tail = channel[self.length:]
            position = loop_start
            for i in range(len(tail)):
                channel[position] += tail[i]
                position += 1
                if position == self.length:
                    position = loop_start
            del channel[self.length:]

    def trim(self):
        for channel in (self.left, self.right):
            del channel[self.length:]

    def peak(self):
        return max(max(map(abs, self.left)), max(map(abs, self.right)))

    def rms(self):
        total = sum(x * x for x in self.left) + sum(x * x for x in self.right)
        return math.sqrt(total / (2 * max(1, self.length)))

    def scale(self, factor):
        for channel in (self.left, self.right):
            channel[:] = array.array('d', [x * factor for x in channel])

    def level_to(self, rms_dbfs, peak_dbfs, squash_db=0.0):
        """Scales to the target loudness, never so far that the peak passes `peak_dbfs`. With `squash_db`, peaks may
        first be pushed up to that much over the ceiling and then rounded off by a soft knee below it: short
        effects are mostly attack, and this lets their body be as loud as the rest."""
        ceiling = 10 ** (peak_dbfs / 20)
        want = 10 ** (rms_dbfs / 20) / max(1e-12, self.rms())
        allowed = ceiling * 10 ** (squash_db / 20) / max(1e-12, self.peak())
        self.scale(min(want, allowed))
        if squash_db > 0:
            knee = ceiling / 2
            room = ceiling - knee

            def soften(x):
                size = abs(x)
                if size <= knee:
                    return x
                return math.copysign(knee + room * math.tanh((size - knee) / room), x)

            for channel in (self.left, self.right):
                channel[:] = array.array('d', map(soften, channel))

    def write_wav(self, path):
        frames = array.array('h')
        for left, right in zip(self.left, self.right):
            frames.append(max(-32767, min(32767, int(round(left * 32767)))))
            frames.append(max(-32767, min(32767, int(round(right * 32767)))))
        if frames.itemsize != 2:
            raise RuntimeError('16-bit samples expected')
        if array.array('h', [1]).tobytes()[0] != 1:
            frames.byteswap()
        with wave.open(path, 'wb') as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(frames.tobytes())
