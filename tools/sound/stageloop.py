"""The stage music: a driving tune in G major at 150 beats a minute.

One beat is 0.4 s (19200 samples), so the nineteen bars of the intro (a three-bar count-in, theme A, theme B) end at
exactly 30.4 s, where the game resumes a looping play. The loop is 24 bars: theme C, theme A with a second voice,
theme B. Intro and loop both end on the same turnaround bar, so the wrap sounds like the first join.
"""

from score import Song, Voice, arpeggio, bass, drums, harmony, line, progression

SAMPLES_PER_BEAT = 19200
INTRO_BARS = 19
LOOP_BARS = 24
KEY_ROOT = 7  # G

COUNT_IN_CHORDS = 'G | C | D'
THEME_A_CHORDS = 'G | D | Em | C | G | D | C | D'
THEME_B_CHORDS = 'Em | C | G | D | Em | C | Am | D'
THEME_C_CHORDS = 'C | D | G | Em | C | D | Am | D'

THEME_A = ('g5:2 g5:2 d6:2 b5:2 g5:2 a5:2 b5:4 | a5:2 a5:2 f#5:2 d5:2 f#5:2 a5:2 d6:4 | '
           'b5:2 b5:2 g5:2 e5:2 g5:2 b5:2 e6:4 | c6:4 b5:2 a5:2 g5:4 e5:4 | '
           'g5:2 b5:2 d6:2 g6:2 f#6:2 d6:2 b5:4 | a5:2 d6:2 f#6:2 a6:2 g6:2 f#6:2 d6:4 | '
           'e6:4 d6:2 c6:2 b5:2 c6:2 e6:4 | d6:6 c6:2 b5:2 a5:2 f#5:4 |')
THEME_B = ('e5:6 f#5:2 g5:4 b5:4 | c6:6 b5:2 a5:4 g5:4 | b5:6 a5:2 g5:4 d5:4 | f#5:8 a5:4 d6:4 | '
           'e6:6 d6:2 b5:4 g5:4 | c6:2 d6:2 e6:4 g6:4 e6:4 | a6:4 g6:2 e6:2 c6:4 a5:4 | '
           'f#6:4 d6:2 a5:2 f#5:2 d5:2 r:4 |')
THEME_C = ('e5:3 g5:3 c6:2 e6:3 d6:3 c6:2 | d6:3 a5:3 f#5:2 a5:3 d6:3 f#6:2 | g6:6 d6:2 b5:4 g5:4 | '
           'e5:3 g5:3 b5:2 e6:8 | c6:3 e6:3 g6:2 e6:3 c6:3 g5:2 | a5:3 d6:3 f#6:2 a6:4 f#6:4 | '
           'e6:2 c6:2 a5:2 c6:2 e6:2 a6:2 g6:2 e6:2 | f#6:6 e6:2 d6:4 a5:4 |')

EIGHTHS_BASS = 'R.R.O.R.R.R.O.R.'
GALLOP_BASS = 'R.RRO.R.R.RRO.R.'
SYNCOPATED_BASS = 'R..R..O.R..R..O.'

GROOVE_A = drums({'k': 'x.....x...x.....', 's': '....S..g....S...', 'h': 'h.H.h.H.h.H.h.Hh'})
GROOVE_B = drums({'k': 'x...x...x...x...', 's': '....S.......S...', 'h': 'h.o.h.o.h.o.h.o.'})
GROOVE_C = drums({'k': 'x..x..x...x.....', 's': '....S.......S..g', 'h': 'hhHhhhHhhhHhhhHh'})
FILL = drums({'k': 'x.......x.....x.', 's': '....S...S.SS', 'h': 'h.H.h.H.', 't': '............x.', 'm': '.............x',
              'f': '..............xx'})
TURNAROUND = drums({'k': 'x.......x.......', 's': '....S.......SsSS', 'h': 'h.H.h.H.h.H.'})
COUNT_IN = drums({'k': 'x...x...x...x...', 'h': 'h.H.h.H.h.H.h.H.'})
BUILD = drums({'k': 'x...x...x...x...', 's': 'S...S...S.S.SSSS'})
CRASH = drums({'c': 'x'})


def voices():
    return {
        'lead': Voice('pulse25', 0.27, pan=-0.1, gate=0.85, decay=0.1, sustain=0.7, vibrato=0.2,
                      echo=(3, 0.28, 0.6)),
        'lead_bright': Voice('pulse12', 0.28, pan=-0.1, gate=0.8, decay=0.08, sustain=0.6, vibrato=0.15,
                             echo=(3, 0.3, 0.6)),
        'second': Voice('pulse50', 0.12, pan=0.4, gate=0.8, decay=0.1, sustain=0.5),
        'arp': Voice('pulse12', 0.14, pan=0.5, gate=0.5, decay=0.04, sustain=0.3, release=0.015),
        'bass': Voice('triangle', 0.55, gate=0.75, decay=0.08, sustain=0.8),
        'bass_edge': Voice('pulse25', 0.075, pan=-0.25, gate=0.6, decay=0.05, sustain=0.5),
    }


def _theme(s, v, at, tune, chords, bass_pattern, groove, arp_order, ends_with_turnaround, second=False):
    s.add(v['lead_bright' if tune is THEME_C else 'lead'], line(tune), at)
    if second:
        s.add(v['second'], (harmony(line(tune)[0], KEY_ROOT), 0), at)
    s.add(v['arp'], arpeggio(chords, order=arp_order), at)
    s.add(v['bass'], bass(chords, bass_pattern), at)
    s.add(v['bass_edge'], bass(chords, bass_pattern, octave=3), at)
    s.add_drums(CRASH, at)
    s.add_drums(groove, at, times=3)
    s.add_drums(FILL, at + 3)
    s.add_drums(groove, at + 4, times=3)
    s.add_drums(TURNAROUND if ends_with_turnaround else FILL, at + 7)


def song():
    v = voices()
    s = Song(SAMPLES_PER_BEAT, INTRO_BARS, LOOP_BARS)
    count_in = progression(COUNT_IN_CHORDS)
    a = progression(THEME_A_CHORDS)
    b = progression(THEME_B_CHORDS)
    c = progression(THEME_C_CHORDS)

    # Count-in: kick and bass, then the arpeggio, then a snare build into theme A.
    s.add(v['bass'], bass(count_in, EIGHTHS_BASS), 0)
    s.add(v['bass_edge'], bass(count_in[1:], EIGHTHS_BASS, octave=3), 1)
    s.add(v['arp'], arpeggio(count_in[1:], order=(0, 1, 2, 3, 4, 3, 2, 1)), 1)
    s.add_drums(COUNT_IN, 0, times=2)
    s.add_drums(BUILD, 2)

    _theme(s, v, 3, THEME_A, a, EIGHTHS_BASS, GROOVE_A, (0, 1, 2, 3), False)
    _theme(s, v, 11, THEME_B, b, GALLOP_BASS, GROOVE_B, (0, 2, 4, 2), True)
    _theme(s, v, 19, THEME_C, c, SYNCOPATED_BASS, GROOVE_C, (0, 1, 2, 4, 2, 1), False)
    _theme(s, v, 27, THEME_A, a, EIGHTHS_BASS, GROOVE_A, (0, 2, 1, 3), False, second=True)
    _theme(s, v, 35, THEME_B, b, GALLOP_BASS, GROOVE_B, (0, 2, 4, 2), True)
    return s
