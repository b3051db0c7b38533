"""Building blocks for stage scripts: a Stage collects script rows, the formations add waves to it.

Geometry the formations rely on: each field is 384 x 600, a unit is a 32 x 32 square whose x runs from 0 to
352, and a penguin standing at x in the right field stands at 352 - x in the left one. A row's y of 0 puts the
unit just above the field; headings are degrees with 0 straight down and positive values bending toward the
left of the field. Script rows number the fields 1 = left, 2 = right.
"""

from dataclasses import dataclass, field

from tables import ENEMY_TYPES

FPS = 60
LEFT = 1
RIGHT = 2
SIDES = (LEFT, RIGHT)
FIELD_WIDTH = 384
UNIT = 32
MAX_X = FIELD_WIDTH - UNIT
COLUMNS = FIELD_WIDTH // UNIT
RANDOM = 1000  # x (or y) that the game replaces with a random spot
ROCK = -10
BOSS_ROW = {"queen fish": -1, "killer whale": -2, "whale": -3}
MAX_ROWS = 4999


def mirror(x: int) -> int:
    """Where the left penguin stands while the right one stands at x (and the other way round)."""
    return MAX_X - x


def other(side: int) -> int:
    return LEFT if side == RIGHT else RIGHT


def seconds(s: float) -> int:
    return round(s * FPS)


@dataclass
class Stage:
    name: str
    rows: list = field(default_factory=list)

    def enemy(self, t: int, kind: str, side: int, x: int, angle: int = 0) -> None:
        assert x == RANDOM or -UNIT <= x <= MAX_X + UNIT, f"{self.name}: x {x} off the field"
        self.rows.append((t, ENEMY_TYPES[kind].number, side, x, 0, angle))

    def rock(self, t: int, side: int, column: int) -> None:
        assert 0 <= column < COLUMNS
        self.rows.append((t, ROCK, side, column * UNIT, 0, 0))

    def boss(self, t: int, name: str) -> None:
        self.rows.append((t, BOSS_ROW[name], RIGHT, 0, 0, 0))

    def boss_time(self) -> int:
        return next(t for t, kind, *_ in self.rows if kind in BOSS_ROW.values())

    def enemies_before_boss(self) -> int:
        boss = self.boss_time()
        return sum(1 for t, kind, *_ in self.rows if kind >= 1 and t < boss)

    def text(self) -> str:
        rows = sorted(self.rows, key=lambda row: row[0])  # stable: rows of one frame keep their order
        assert len(rows) <= MAX_ROWS
        assert sum(1 for row in rows if row[1] in BOSS_ROW.values()) == 1, f"{self.name}: one boss row"
        return "".join(",".join(map(str, row)) + "\n" for row in rows)


# ---- Enemy formations ----------------------------------------------------------------------------------
# Each takes the frame the wave starts in and the field it enters; `mirrored` helpers place the same wave in
# both fields where the mirrored penguins meet it in step, `twin` helpers at the same x, where they do not.


def column(s: Stage, t: int, kind: str, side: int, x: int, count: int, gap: int, angle: int = 0) -> int:
    """`count` enemies one behind the other at x, `gap` frames apart. Returns the frame after the last."""
    for i in range(count):
        s.enemy(t + i * gap, kind, side, x, angle)
    return t + count * gap


def line(s: Stage, t: int, kind: str, side: int, xs, angle: int = 0) -> None:
    """A row of enemies entering together."""
    for x in xs:
        s.enemy(t, kind, side, x, angle)


def sweep(s: Stage, t: int, kind: str, side: int, x0: int, x1: int, count: int, gap: int,
          angle: int = 0) -> int:
    """A diagonal: `count` enemies from x0 to x1, one every `gap` frames."""
    for i in range(count):
        x = x0 + (x1 - x0) * i // max(1, count - 1)
        s.enemy(t + i * gap, kind, side, x, angle)
    return t + count * gap


def vee(s: Stage, t: int, kind: str, side: int, centre: int, width: int, gap: int) -> None:
    """A V pointing down: the leader at `centre`, then pairs spreading out by `width` per rank."""
    s.enemy(t, kind, side, centre)
    for rank in (1, 2):
        for x in (centre - rank * width, centre + rank * width):
            if 0 <= x <= MAX_X:
                s.enemy(t + rank * gap, kind, side, x)


# A turning type's mirror image turns the other way.
MIRRORED_KIND = {"jelly_left": "jelly_right", "jelly_right": "jelly_left",
                 "ray_left": "ray_right", "ray_right": "ray_left"}


def mirrored(formation, s: Stage, t: int, kind: str, x: int, *args, delay: int = 0, **kwargs):
    """The formation in the right field at x and its mirror image in the left field, `delay` frames later."""
    formation(s, t, kind, RIGHT, x, *args, **kwargs)
    if "angle" in kwargs:
        kwargs["angle"] = -kwargs["angle"]
    if formation is sweep:
        args = (mirror(args[0]),) + args[1:]
    x = [mirror(v) for v in x] if isinstance(x, (list, tuple)) else mirror(x)
    return formation(s, t + delay, MIRRORED_KIND.get(kind, kind), LEFT, x, *args, **kwargs)


def twin(formation, s: Stage, t: int, kind: str, x: int, *args, delay: int = 0, **kwargs):
    """The formation at the same x in both fields: the mirrored penguins cannot meet both."""
    formation(s, t, kind, RIGHT, x, *args, **kwargs)
    return formation(s, t + delay, kind, LEFT, x, *args, **kwargs)


def volley(s: Stage, t: int, kind: str, count: int, gap: int, first: int = RIGHT, xs=(RANDOM,)) -> int:
    """Single enemies alternating between the fields, `gap` frames apart, at the xs in turn."""
    side = first
    for i in range(count):
        s.enemy(t + i * gap, kind, side, xs[i % len(xs)])
        side = other(side)
    return t + count * gap


# ---- Rock formations -----------------------------------------------------------------------------------
# Rocks fall with the ice at 2 pixels a frame and push a penguin down; pushed off the bottom it loses a life.
# So a wall must leave a gap, and the gaps of the two fields must overlap once mirrored, wide enough that a
# random rock falling nearby cannot close the passage.

MIN_PASSAGE = 4 * UNIT  # room for both penguins at once, with slack for a stray rock beside the gap


def passage(left_gap: range, right_gap: range) -> int:
    """Width of the range of right-penguin x at which both penguins stand in their field's gap."""
    lo = max(right_gap.start * UNIT, FIELD_WIDTH - left_gap.stop * UNIT)
    hi = min(right_gap.stop * UNIT - UNIT, MAX_X - left_gap.start * UNIT)
    return hi - lo + UNIT


def wall(s: Stage, t: int, left_gap: range, right_gap: range) -> None:
    """A rock across both fields but for a gap in each; the gaps must leave a passage for both penguins."""
    assert passage(left_gap, right_gap) >= MIN_PASSAGE, f"{s.name}: wall at {t} leaves no passage"
    for side, gap in ((LEFT, left_gap), (RIGHT, right_gap)):
        for c in range(COLUMNS):
            if c not in gap:
                s.rock(t, side, c)


def rocks(s: Stage, t: int, side: int, columns) -> None:
    """A few loose rocks in one row: obstacles to steer round, not a wall."""
    assert len(columns) <= COLUMNS // 2
    for c in columns:
        s.rock(t, side, c)


def staircase(s: Stage, t: int, side: int, first: int, step: int, count: int, gap: int) -> None:
    """Single rocks stepping across the field, `gap` frames apart. Steps of three columns or more leave
    two free columns between neighbours, so the diagonal never closes like a wall."""
    assert abs(step) >= 3, f"{s.name}: staircase at {t} too tight"
    for i in range(count):
        s.rock(t + i * gap, side, first + i * step)
