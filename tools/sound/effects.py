"""The game's one-shot sounds. Each maker returns a stereo bus, not yet levelled."""

import math

from drums import crash, kick, roll_stroke, snare, tom
from score import Song, Voice, drums, line, note_number
from synth import (RATE, Bus, chip_noise, decay_curve, envelope, fade_tail, highpass, midi_hz, multiply, noise,
                   oscillator, seconds, sweeping_lowpass)

HIT_LENGTH = 0.2  # the hit may sound again 16 frames (0.27 s) later; it must be over by then
CLEAR_LENGTH = 3.6
MISS_LAST_NOTE = 0.9
DRUM_ROLL_LENGTH = 6.2
DRUM_ROLL_CRASH = 4.85  # the result table's last digit settles 290 frames (4.83 s) into the roll


def _fade_out(bus, fade):
    for channel in (bus.left, bus.right):
        fade_tail(channel, fade)
    return bus


def ban():
    """A hit: a falling chip blip over a thump and a crack of noise."""
    n = seconds(HIT_LENGTH)
    thump = []
    phase = 0.0
    for i in range(n):
        hz = 65.0 + 170.0 * math.exp(-i / RATE / 0.025)
        phase += 2 * math.pi * hz / RATE
        thump.append(math.sin(phase))
    thump = multiply(thump, decay_curve(n, 0.035))
    crack = multiply(highpass(chip_noise(n, 3, 1777), 1500.0), decay_curve(n, 0.018))
    blip = multiply(oscillator('pulse25', 1500.0, n, glide_to=300.0), decay_curve(n, 0.025))
    bus = Bus(n, overhang=0)
    bus.mix(0, thump, 0.9)
    bus.mix(0, crack, 0.55, -0.15)
    bus.mix(0, crack[7:] + [0.0] * 7, 0.55, 0.15)
    bus.mix(0, blip, 0.3)
    return _fade_out(bus, 0.03)


def gauge_max():
    """The gauge is full: a bright arpeggio up two octaves of C major, ending on a shimmering chord."""
    step = seconds(0.045)
    notes = ['c5', 'e5', 'g5', 'c6', 'e6', 'g6', 'c7']
    ring = seconds(0.55)
    length = step * len(notes) + ring
    bus = Bus(length, overhang=0)
    for i, name in enumerate(notes):
        hz = midi_hz(note_number(name))
        last = i == len(notes) - 1
        count = length - i * step if last else step + seconds(0.05)
        gate = count - seconds(0.3) if last else step
        for shape, gain, pan, detune in (('pulse12', 0.32, -0.3, 1.0), ('pulse25', 0.22, 0.3, 1.004)):
            tone = oscillator(shape, hz * detune, count, vibrato_depth=0.25 if last else 0.0, vibrato_hz=9.0,
                              vibrato_delay=0.05)
            bus.mix(i * step, multiply(tone, envelope(count, gate, 0.002, 0.06, 0.6, 0.3 if last else 0.04)),
                    gain, pan)
    for name in ('e6', 'g6'):
        tone = oscillator('pulse12', midi_hz(note_number(name)), ring, vibrato_depth=0.2, vibrato_hz=9.0)
        bus.mix(step * (len(notes) - 1), multiply(tone, envelope(ring, ring - seconds(0.3), 0.01, 0.1, 0.5, 0.3)),
                0.12)
    sparkle = multiply(highpass(noise(length, 4321), 9000.0), decay_curve(length, 0.12))
    bus.mix(step * (len(notes) - 1), sparkle[:ring], 0.12)
    return _fade_out(bus, 0.05)


def defeat():
    """A boss goes down: three blasts one after another, the last the biggest, rumbling away."""
    length = seconds(2.0)
    bus = Bus(length, overhang=0)
    for at, size, pan in ((0.0, 0.6, -0.4), (0.16, 0.7, 0.4), (0.34, 1.0, 0.0)):
        n = length - seconds(at)
        crunch = sweeping_lowpass(chip_noise(n, 6, int(at * 1000) + 17), 9000.0, 120.0)
        hiss = sweeping_lowpass(noise(n, int(at * 997) + 91), 12000.0, 400.0)
        body = [0.8 * c + 0.35 * h for c, h in zip(crunch, hiss)]
        body = multiply(body, decay_curve(n, 0.12 + 0.25 * size))
        boom = []
        phase = 0.0
        for i in range(n):
            phase += 2 * math.pi * (38.0 + 80.0 * math.exp(-i / RATE / 0.08)) / RATE
            boom.append(math.sin(phase))
        boom = multiply(boom, decay_curve(n, 0.18 * size + 0.05))
        bus.mix(seconds(at), [b * 2.2 + m for b, m in zip(body, boom)], size, pan)
    fall = oscillator('pulse50', 880.0, seconds(0.9), glide_to=70.0)
    bus.mix(seconds(0.34), multiply(fall, decay_curve(len(fall), 0.25)), 0.12)
    return _fade_out(bus, 0.3)


def clear():
    """The stage-clear jingle: a run up into a bright major fanfare, about 3.6 s."""
    song = Song(16000, 3, 0)  # 180 beats a minute
    lead = Voice('pulse25', 0.30, pan=-0.1, gate=0.9, decay=0.1, sustain=0.75, release=0.25, vibrato=0.2,
                 vibrato_delay=0.1)
    chord = Voice('pulse12', 0.12, pan=0.35, gate=0.9, decay=0.15, sustain=0.5, release=0.3)
    low = Voice('triangle', 0.55, gate=0.9, decay=0.1, sustain=0.8, release=0.3)
    song.add(lead, line('g5:1 a5:1 b5:1 c6:1 e6:2 g6:2 e6:2 c6:2 d6:2 e6:2 | '
                        'f6:3 e6:1 d6:2 c6:2 b5:2 d6:2 g6:4 | c7:8 r:8 |'), 0)
    for tones in (('e5', 'g5'), ('g5', 'c6'), ('c6', 'e6')):
        song.add(chord, line(f'r:4 {tones[0]}:4 r:4 {tones[0]}:4 | a5:4 a5:4 b5:4 b5:4 | {tones[1]}:8 r:8 |',
                             velocity=0.7), 0)
    song.add(low, line('c3:4 c4:4 g2:4 c3:4 | f2:4 f3:4 g2:4 g3:4 | c3:8 r:8 |'), 0)
    song.add_drums(drums({'k': 'x.......x.......x.......x.......x', 's': '....x.......x.......x...x.SsSS',
                          'c': '................................x'}), 0)
    bus = song.render_once(ring_out=0.0)
    bus.length = seconds(CLEAR_LENGTH)
    bus.trim()
    return _fade_out(bus, 0.4)


def miss():
    """Game over: a slow phrase falling through C minor onto a low C that sags and fades, about 2.9 s."""
    song = Song(24000, 1, 0)  # 120 beats a minute
    lead = Voice('pulse50', 0.26, pan=-0.1, gate=0.92, decay=0.2, sustain=0.6, release=0.08, vibrato=0.25,
                 vibrato_delay=0.2)
    low = Voice('triangle', 0.55, gate=0.95, decay=0.2, sustain=0.7, release=0.08)
    pad = Voice('pulse12', 0.09, pan=0.4, gate=0.95, decay=0.3, sustain=0.5, release=0.08)
    song.add(lead, line('g5:2 eb5:2 f5:2 d5:2 eb5:2 c5:2 b4:4 |'), 0)
    song.add(low, line('c3:8 g2:8 |'), 0)
    song.add(pad, line('eb4:8 d4:8 |'), 0)
    song.add(pad, line('g4:8 f4:8 |'), 0)
    bus = song.render_once(ring_out=MISS_LAST_NOTE)
    start = song.length
    count = bus.length - start
    for shape, gain, pan, note in (('pulse50', 0.26, -0.1, 'c5'), ('triangle', 0.55, 0.0, 'c2'),
                                   ('pulse12', 0.09, 0.4, 'c4'), ('pulse12', 0.09, 0.4, 'eb4')):
        hz = midi_hz(note_number(note))
        tone = oscillator(shape, hz, count, glide_to=hz * 2 ** (-1 / 12))
        bus.mix(start, multiply(tone, envelope(count, count - seconds(0.5), 0.01, 0.3, 0.6, 0.5)), gain, pan)
    return _fade_out(bus, 0.1)


def drum_roll():
    """A snare roll that swells for 4.85 s and lands on kick, snare and a crash left to ring out."""
    length = seconds(DRUM_ROLL_LENGTH)
    bus = Bus(length, overhang=0)
    land = seconds(DRUM_ROLL_CRASH)
    strokes = 0
    position = 0.0
    while position < DRUM_ROLL_CRASH - 0.03:
        swell = 0.22 + 0.78 * (position / DRUM_ROLL_CRASH) ** 1.6
        accent = 1.0 if strokes % 2 == 0 else 0.82
        jitter = (noise(1, 100 + strokes)[0]) * 0.004
        bus.mix(seconds(position + jitter), roll_stroke(331 * strokes + 7), 0.9 * swell * accent,
                0.15 if strokes % 2 else -0.15)
        strokes += 1
        position += 1.0 / 22.0
    rumble = oscillator('triangle', 55.0, land)
    bus.mix(0, multiply(rumble, [0.25 * (i / land) ** 2 for i in range(land)]), 1.0)
    for sound, gain, pan in ((kick(0.5), 0.8, 0.0), (snare(0.3), 0.8, 0.0), (tom(90.0, 0.8), 0.6, 0.0),
                             (crash(DRUM_ROLL_LENGTH - DRUM_ROLL_CRASH), 0.7, -0.25)):
        bus.mix(land, sound, gain, pan)
    bus.mix(land + seconds(0.011), crash(DRUM_ROLL_LENGTH - DRUM_ROLL_CRASH - 0.011), 0.6, 0.25)
    return _fade_out(bus, 0.2)
