"""The drum kit: every hit is a short mono sound, made once and reused wherever the pattern repeats it."""

import math

from synth import (RATE, chip_noise, decay_curve, envelope, fade_tail, highpass, multiply, noise, one_pole_lowpass,
                   oscillator, seconds, sweeping_lowpass)


def kick(length=0.22):
    """A sine thump whose pitch falls from 150 Hz to 48 Hz, with a click on the attack."""
    n = seconds(length)
    phase = 0.0
    body = []
    for i in range(n):
        t = i / RATE
        hz = 48.0 + 102.0 * math.exp(-t / 0.03)
        phase += 2 * math.pi * hz / RATE
        body.append(math.sin(phase))
    body = multiply(body, decay_curve(n, 0.055))
    click = multiply(one_pole_lowpass(noise(n, 311), 3000.0), decay_curve(n, 0.003))
    return fade_tail([b + 0.5 * c for b, c in zip(body, click)], 0.02)


def snare(length=0.2, tone_hz=190.0):
    """Bright noise over a short falling tone."""
    n = seconds(length)
    hiss = multiply(highpass(chip_noise(n, 2, 977), 900.0), decay_curve(n, 0.045))
    tone = multiply(oscillator('triangle', tone_hz, n, glide_to=tone_hz * 0.7), decay_curve(n, 0.025))
    return fade_tail([0.9 * h + 0.6 * t for h, t in zip(hiss, tone)], 0.03)


def hat(length=0.05, half_life=0.012, offset=2221):
    n = seconds(length)
    return fade_tail(multiply(highpass(noise(n, offset), 7000.0), decay_curve(n, half_life)), 0.01)


def open_hat():
    return hat(0.25, 0.06, 4099)


def crash(length=2.2):
    """Noise and six detuned square partials, as the metal of a cymbal; long and shimmering."""
    n = seconds(length)
    metal = [0.0] * n
    for hz in (304.0, 369.6, 522.7, 540.0, 800.0, 1190.0):
        partial = oscillator('pulse50', hz * 2.3, n)
        metal = [m + p for m, p in zip(metal, partial)]
    wash = [0.7 * w + 0.06 * m for w, m in zip(noise(n, 7919), metal)]
    bright = highpass(wash, 4500.0)
    shaped = multiply(bright, decay_curve(n, 0.38))
    attack = envelope(n, n, attack=0.002, decay=0.0, sustain=1.0, release=0.001)
    return fade_tail(multiply(shaped, attack), 0.3)


def tom(hz, length=0.25):
    n = seconds(length)
    phase = 0.0
    body = []
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * hz * (0.75 + 0.25 * math.exp(-t / 0.05)) / RATE
        body.append(math.sin(phase))
    thud = multiply(body, decay_curve(n, 0.07))
    skin = multiply(sweeping_lowpass(noise(n, 5003), 5000.0, 400.0), decay_curve(n, 0.02))
    return fade_tail([b + 0.4 * s for b, s in zip(thud, skin)], 0.03)


def roll_stroke(offset, length=0.09):
    """One stroke of a snare roll: mostly wires, a little drum."""
    n = seconds(length)
    hiss = multiply(highpass(chip_noise(n, 2, offset), 1200.0), decay_curve(n, 0.03))
    tone = multiply(oscillator('triangle', 210.0, n, glide_to=160.0), decay_curve(n, 0.012))
    return fade_tail([0.9 * h + 0.35 * t for h, t in zip(hiss, tone)], 0.02)


class Kit:
    """Pattern letters to hits: k kick, s snare, S loud snare, h hat, H accented hat, o open hat, c crash,
    t/m/f high, middle and floor tom."""

    def __init__(self):
        self._sounds = {}
        self._makers = {
            'k': (lambda: kick(), 1.0),
            's': (lambda: snare(), 0.55),
            'S': (lambda: snare(), 0.75),
            'g': (lambda: snare(), 0.22),  # a ghost note
            'h': (lambda: hat(), 0.22),
            'H': (lambda: hat(), 0.34),
            'o': (lambda: open_hat(), 0.28),
            'c': (lambda: crash(), 0.42),
            't': (lambda: tom(220.0), 0.6),
            'm': (lambda: tom(165.0), 0.6),
            'f': (lambda: tom(120.0), 0.65),
        }

    def letters(self):
        return self._makers.keys()

    def hit(self, letter):
        if letter not in self._sounds:
            make, gain = self._makers[letter]
            self._sounds[letter] = [gain * s for s in make()]
        return self._sounds[letter]
