"""Writing music down: note lines, chord progressions, bass and arpeggio patterns, drum grids, and a song that
renders them into a stereo bus with a sample-exact loop.

Time is counted in steps of a sixteenth note; a bar is 16 steps. Note lines read like "e5:2 g5:2 c6:4 | r:16",
where `r` is a rest, `-` lengthens the note before it, and each `|` must close a whole bar.
"""

import re

from drums import Kit
from synth import RATE, Bus, envelope, midi_hz, multiply, oscillator

BAR_STEPS = 16
NOTE_NAMES = {'c': 0, 'd': 2, 'e': 4, 'f': 5, 'g': 7, 'a': 9, 'b': 11}
CHORD_SHAPES = {'': (0, 4, 7), 'm': (0, 3, 7), '7': (0, 4, 7, 10), 'maj7': (0, 4, 7, 11), 'm7': (0, 3, 7, 10),
                'sus4': (0, 5, 7), 'dim': (0, 3, 6)}
TOKEN = re.compile(r'^([a-g][#b]?\d|r|-)(?::(\d+))?$')
MAJOR_SCALE = (0, 2, 4, 5, 7, 9, 11)


def note_number(name):
    """'c4' is middle C (60); '#' sharpens and 'b' flattens."""
    pitch = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest[0] == '#':
        pitch += 1
        rest = rest[1:]
    elif rest[0] == 'b':
        pitch -= 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pitch


def line(text, velocity=1.0):
    """Parses a note line into (step, steps, note, velocity) events starting at step 0."""
    events = []
    step = 0
    bar_start = 0
    length = 4
    for token in text.split():
        if token == '|':
            if step - bar_start != BAR_STEPS:
                raise ValueError(f'bar ending at step {step} holds {step - bar_start} steps: {text[:60]}...')
            bar_start = step
            continue
        match = TOKEN.match(token)
        if not match:
            raise ValueError(f'unreadable token {token!r}')
        name, steps = match.group(1), match.group(2)
        if steps:
            length = int(steps)
        if name == '-':
            start, old, note, vel = events[-1]
            events[-1] = (start, old + length, note, vel)
        elif name != 'r':
            events.append((step, length, note_number(name), velocity))
        step += length
    return events, step


def chord(name):
    """(root pitch class, intervals) of a chord symbol such as 'C', 'F#m', 'G7' or 'Bbmaj7'."""
    root = NOTE_NAMES[name[0].lower()]
    quality = name[1:]
    if quality[:1] in ('#', 'b') and not quality.startswith('b5'):
        root += 1 if quality[0] == '#' else -1
        quality = quality[1:]
    return root % 12, CHORD_SHAPES[quality]


def progression(text):
    """'C | Am | Dm G' -> a list of bars, each a list of (first step, steps, chord) sharing the bar evenly."""
    bars = []
    for bar in text.split('|'):
        names = bar.split()
        share = BAR_STEPS // len(names)
        bars.append([(i * share, share, chord(n)) for i, n in enumerate(names)])
    return bars


def _chord_at(bar, step):
    for first, steps, shape in bar:
        if first <= step < first + steps:
            return shape
    return bar[-1][2]


def bass(chords, pattern, octave=2, velocity=1.0):
    """One pattern of 16 letters per bar: R root, O root an octave up, 5 fifth, 3 third, 7 flat seventh,
    '-' a rest, '.' holds the note before. The chord under each letter gives the pitches."""
    events = []
    for index, bar in enumerate(chords):
        marks = [(i, c) for i, c in enumerate(pattern) if c != '.']
        for n, (i, c) in enumerate(marks):
            end = marks[n + 1][0] if n + 1 < len(marks) else BAR_STEPS
            if c == '-':
                continue
            root, shape = _chord_at(bar, i)
            offset = {'R': 0, 'O': 12, '5': 7, '3': shape[1], '7': 10}[c]
            events.append((index * BAR_STEPS + i, end - i, 12 * (octave + 1) + root + offset, velocity))
    return events, len(chords) * BAR_STEPS


def arpeggio(chords, order=(0, 1, 2, 3), octave=4, rate=1, velocity=1.0):
    """Chord tones one after another every `rate` steps; order indexes root, third, fifth, octave and on."""
    events = []
    for index, bar in enumerate(chords):
        for n, i in enumerate(range(0, BAR_STEPS, rate)):
            root, shape = _chord_at(bar, i)
            degree = order[n % len(order)]
            tones = list(shape[:3]) + [12, 12 + shape[1], 12 + shape[2], 24]
            events.append((index * BAR_STEPS + i, rate, 12 * (octave + 1) + root + tones[degree], velocity))
    return events, len(chords) * BAR_STEPS


def harmony(events, key_root, degrees=-2, velocity=0.8):
    """The same tune moved by scale degrees within the major key on `key_root` (-2: a third below)."""
    out = []
    for step, steps, note, _ in events:
        pitch = (note - key_root) % 12
        if pitch not in MAJOR_SCALE:
            out.append((step, steps, note - 3, velocity))
            continue
        position = MAJOR_SCALE.index(pitch) + degrees
        octave_shift, position = divmod(position, len(MAJOR_SCALE))
        target = note - pitch + MAJOR_SCALE[position] + 12 * octave_shift
        out.append((step, steps, target, velocity))
    return out


def drums(rows):
    """Drum grid of one bar or more: {'k': 'x...x...', 's': '....S...'}; 'x' plays the row's own letter, any other
    kit letter plays that hit instead."""
    events = []
    length = 0
    for letter, row in rows.items():
        row = row.replace(' ', '')
        length = max(length, len(row))
        for i, c in enumerate(row):
            if c == 'x':
                events.append((i, letter))
            elif c != '.':
                events.append((i, c))
    return events, length


class Voice:
    """A channel of the chip: one waveform and one envelope, placed in the stereo field."""

    def __init__(self, shape, gain, pan=0.0, gate=0.85, attack=0.004, decay=0.08, sustain=0.7, release=0.03,
                 vibrato=0.0, vibrato_delay=0.15, echo=None):
        self.shape = shape
        self.gain = gain
        self.pan = pan
        self.gate = gate
        self.adsr = (attack, decay, sustain, release)
        self.vibrato = vibrato
        self.vibrato_delay = vibrato_delay
        self.echo = echo  # (delay in steps, gain, pan) of a quieter copy, the classic chip echo
        self._cache = {}

    def render(self, note, gate_samples):
        key = (note, gate_samples)
        if key not in self._cache:
            release = int(self.adsr[3] * RATE)
            count = gate_samples + release
            tone = oscillator(self.shape, midi_hz(note), count, vibrato_depth=self.vibrato,
                              vibrato_delay=self.vibrato_delay)
            attack, decay, sustain, rel = self.adsr
            self._cache[key] = multiply(tone, envelope(count, gate_samples, attack, decay, sustain, rel))
        return self._cache[key]


class Song:
    """Bars of 16 steps at a tempo given in samples per beat. The first `intro_bars` play once; the rest loop, and
    the file ends exactly where the loop returns to its start."""

    def __init__(self, samples_per_beat, intro_bars, loop_bars):
        self.samples_per_step = samples_per_beat / 4
        self.samples_per_bar = samples_per_beat * 4
        self.loop_start = intro_bars * self.samples_per_bar
        self.length = (intro_bars + loop_bars) * self.samples_per_bar
        self.total_steps = (intro_bars + loop_bars) * BAR_STEPS
        self.notes = []  # (voice, step, steps, note, velocity)
        self.hits = []  # (step, letter)
        self.kit = Kit()

    def sample(self, step):
        return int(round(step * self.samples_per_step))

    def add(self, voice, part, at_bar):
        events, _ = part
        for step, steps, note, velocity in events:
            self.notes.append((voice, at_bar * BAR_STEPS + step, steps, note, velocity))

    def add_drums(self, part, at_bar, times=1):
        events, length = part
        for n in range(times):
            for step, letter in events:
                self.hits.append((at_bar * BAR_STEPS + n * length + step, letter))

    def _place(self, bus, spill, start, samples, gain, pan):
        """Material that starts in the intro is cut at the loop start; it is not heard again when the loop wraps.
        What the loop's last notes ring past the end is folded into its beginning."""
        if start < self.loop_start:
            bus.mix(start, samples, gain, pan, end=self.loop_start)
            if start + len(samples) > self.loop_start:
                spill.mix(start - self.loop_start, samples, gain, pan)
        else:
            bus.mix(start, samples, gain, pan)

    def render_once(self, ring_out):
        """Renders a one-shot: everything rings out, and the sound ends `ring_out` seconds after the last bar."""
        bus = Bus(self.length + int(ring_out * RATE))
        for voice, step, steps, note, velocity in self.notes:
            start = self.sample(step)
            samples = voice.render(note, int((self.sample(step + steps) - start) * voice.gate))
            bus.mix(start, samples, voice.gain * velocity, voice.pan)
        for step, letter in self.hits:
            bus.mix(self.sample(step), self.kit.hit(letter), 1.0, 0.0)
        bus.trim()
        return bus

    def render(self):
        if self.total_steps * self.samples_per_step != self.length:
            raise ValueError('the loop does not end on a whole sample')
        bus = Bus(self.length)
        spill = Bus(0)
        for voice, step, steps, note, velocity in self.notes:
            if step >= self.total_steps:
                raise ValueError(f'a note at step {step} lies past the end of the song')
            start = self.sample(step)
            gate = int((self.sample(step + steps) - start) * voice.gate)
            samples = voice.render(note, gate)
            self._place(bus, spill, start, samples, voice.gain * velocity, voice.pan)
            if voice.echo:
                delay, echo_gain, echo_pan = voice.echo
                echo_step = step + delay
                if echo_step < self.total_steps:
                    self._place(bus, spill, self.sample(echo_step), samples, voice.gain * velocity * echo_gain,
                                echo_pan)
                else:
                    bus.mix(self.length + self.sample(echo_step - self.total_steps), samples,
                            voice.gain * velocity * echo_gain, echo_pan)
        for step, letter in self.hits:
            self._place(bus, spill, self.sample(step), self.kit.hit(letter), 1.0, 0.0)
        join = max((abs(a - b) for a, b in zip(spill.left, bus.overhang(bus.left))), default=0.0)
        bus.fold_overhang(self.loop_start)
        return bus, join
