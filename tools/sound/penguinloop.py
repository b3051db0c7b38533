"""The title music: a bouncy tune in C major at about 150.6 beats a minute.

One beat is 19125 samples at 48 kHz, so the twelve bars of the intro end at exactly 19.125 s, where the game
resumes a looping play. The loop is sixteen bars (theme B, then theme A) and ends on the same bar as the intro, so
the join from intro to loop and the wrap from the end back to 19.125 s sound alike.
"""

from score import Song, Voice, arpeggio, bass, drums, harmony, line, progression

SAMPLES_PER_BEAT = 19125
INTRO_BARS = 12
LOOP_BARS = 16
KEY_ROOT = 0  # C

INTRO_CHORDS = 'C | Am | F | G'
THEME_A_CHORDS = 'C | Am | F | G | C | Am | Dm G | C'
THEME_B_CHORDS = 'F | G | Em | Am | Dm | Em | F | G'

THEME_A = ('e5:2 g5:2 c6:4 b5:2 g5:2 e5:4 | a5:3 g5:1 e5:2 c5:2 e5:4 r:4 | '
           'f5:2 a5:2 c6:4 a5:2 f5:2 c5:4 | d5:2 g5:2 b5:4 a5:2 g5:2 d5:2 f5:2 | '
           'e5:2 g5:2 c6:4 d6:2 e6:2 c6:4 | a5:2 c6:2 e6:4 d6:2 c6:2 a5:4 | '
           'f5:2 a5:2 d6:4 b5:2 g5:2 d6:4 | c6:6 g5:2 c6:4 r:4 |')
THEME_B = ('a5:4 c6:2 a5:2 g5:4 f5:4 | g5:2 a5:2 b5:2 d6:4 b5:2 g5:4 | '
           'e5:4 g5:2 b5:2 e6:4 d6:2 b5:2 | c6:6 b5:2 a5:8 | '
           'd5:2 f5:2 a5:2 d6:2 c6:2 a5:2 f5:4 | e5:2 g5:2 b5:2 e6:2 d6:2 b5:2 g5:4 | '
           'a5:2 c6:2 f6:4 e6:2 d6:2 c6:4 | g5:2 b5:2 d6:4 b5:2 g5:2 f5:2 d5:2 |')

DRIVING_BASS = 'R.O.R.O.R.O.R.O.'
SKIPPING_BASS = 'R..RO.R.R..5O.5.'

GROOVE = drums({'k': 'x.......x.x.....', 's': '....x.......x...', 'h': 'h.H.h.H.h.H.h.H.'})
HATS_ONLY = drums({'h': 'h.H.h.H.h.H.h.H.'})
TOM_PICKUP = drums({'k': 'x.......x.......', 's': '....x.......', 'h': 'h.H.h.H.h.H.', 't': '............x.mf'})
TURNAROUND = drums({'k': 'x.......x.......', 's': '....x.......SsSS', 'h': 'h.H.h.H.h.H.....'})
CRASH = drums({'c': 'x'})


def voices():
    return {
        'lead': Voice('pulse25', 0.27, pan=-0.15, gate=0.88, decay=0.12, sustain=0.65, vibrato=0.18,
                      echo=(3, 0.3, 0.55)),
        'harmony': Voice('pulse12', 0.15, pan=0.4, gate=0.8, decay=0.1, sustain=0.55),
        'arp': Voice('pulse12', 0.15, pan=0.45, gate=0.55, decay=0.05, sustain=0.35, release=0.02),
        'bass': Voice('triangle', 0.55, gate=0.8, decay=0.1, sustain=0.8),
        'bass_edge': Voice('pulse25', 0.07, pan=-0.2, gate=0.7, decay=0.06, sustain=0.5),
    }


def song():
    v = voices()
    s = Song(SAMPLES_PER_BEAT, INTRO_BARS, LOOP_BARS)
    intro = progression(INTRO_CHORDS)
    theme_a = progression(THEME_A_CHORDS)
    theme_b = progression(THEME_B_CHORDS)
    theme_a_tune = line(THEME_A)
    theme_b_tune = line(THEME_B)

    # Intro: the arpeggio alone, then bass, hats, the full groove and a tom pickup into theme A.
    s.add(v['arp'], arpeggio(intro, order=(0, 1, 2, 3, 4, 3, 2, 1)), 0)
    s.add(v['bass'], bass(intro[1:], DRIVING_BASS), 1)
    s.add(v['bass_edge'], bass(intro[2:], DRIVING_BASS, octave=3), 2)
    s.add_drums(HATS_ONLY, 1)
    s.add_drums(GROOVE, 2)
    s.add_drums(TOM_PICKUP, 3)

    # Theme A, bars 5-12, and again at the end of the loop, bars 21-28; both end on the same turnaround bar.
    for at, with_harmony in ((4, False), (20, True)):
        s.add(v['lead'], theme_a_tune, at)
        s.add(v['arp'], arpeggio(theme_a, order=(0, 1, 2, 3)), at)
        s.add(v['bass'], bass(theme_a, DRIVING_BASS), at)
        s.add(v['bass_edge'], bass(theme_a, DRIVING_BASS, octave=3), at)
        s.add_drums(CRASH, at)
        s.add_drums(GROOVE, at, times=7)
        s.add_drums(TURNAROUND, at + 7)
        if with_harmony:
            tune_but_last_bar = [e for e in theme_a_tune[0] if e[0] < 7 * 16]
            s.add(v['harmony'], (harmony(tune_but_last_bar, KEY_ROOT), 0), at)

    # Theme B opens the loop, bars 13-20, with a skipping bass and a counter-melody a third below.
    at = INTRO_BARS
    s.add(v['lead'], theme_b_tune, at)
    s.add(v['harmony'], (harmony(theme_b_tune[0], KEY_ROOT), 0), at)
    s.add(v['arp'], arpeggio(theme_b, order=(0, 2, 1, 3), rate=2), at)
    s.add(v['bass'], bass(theme_b, SKIPPING_BASS), at)
    s.add(v['bass_edge'], bass(theme_b, SKIPPING_BASS, octave=3), at)
    s.add_drums(CRASH, at)
    s.add_drums(GROOVE, at, times=7)
    s.add_drums(TOM_PICKUP, at + 7)
    return s
