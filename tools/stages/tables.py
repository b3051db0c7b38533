"""The game's tables: enemy types, enemy pictures, the penguins' evolution table and the default settings.

The stage designs in make_stages.py refer to enemy types by the names given here, so a type's number is
written down once. Every table is written in the exact text format the game reads.
"""

from dataclasses import dataclass
from pathlib import Path

# Picture numbers of data/pictures.txt: img/<name>_1.png and img/<name>_2.png, 50 x 50, two animation frames.
PICTURES = [
    "fish",
    "squid",
    "jellyfish",
    "seal",
    "pufferfish",
    "crab",
    "seagull",
    "urchin",
    "shark",
    "krill",
    "ray",
    "eel",
]

# Movement patterns of an enemy.
FREE_FLIGHT = 1     # flies on its heading, curving by its turn rate
TURN_AT_PENGUIN = 2  # flies down until level with its penguin, then runs sideways at it
HOOK = 3            # U-turn of radius 48 toward its penguin once it is 504 pixels down, then back up


@dataclass(frozen=True)
class EnemyType:
    number: int
    hp: int
    speed: float
    turn_rate: float
    pattern: int
    aimed: bool
    picture: str

    def line(self) -> str:
        return (f"{self.number},{self.hp},{self.speed:.4f},{self.turn_rate:.4f},{self.pattern},"
                f"{int(self.aimed)},{PICTURES.index(self.picture)}")


# The boss fights create types 1, 2, 3, 4 and 10 themselves; their numbers are fixed by the fights.
#   queen fish:   a volley of type 2 from her mouth every second, every fourth volley of type 10;
#   killer whale: type 3 raining from the top, then a fan of two type 1 beside a straight type 10 or 4;
#   whale:        type 2 while it climbs back from a dive.
# Type 2 serves both the queen fish and the whale, so it wears the krill swarm both feed in; the queen's
# fourth volley is her own brood, aimed.
BOSS_TYPES = {
    "fan_shark": EnemyType(1, 20, 4.0, 0.0, FREE_FLIGHT, False, "shark"),
    "boss_krill": EnemyType(2, 10, 3.0, 0.0, FREE_FLIGHT, False, "krill"),
    "diving_gull": EnemyType(3, 10, 3.5, 0.0, FREE_FLIGHT, True, "seagull"),
    "sliding_seal": EnemyType(4, 20, 3.0, 0.0, TURN_AT_PENGUIN, False, "seal"),
    "brood_fish": EnemyType(10, 20, 3.5, 0.0, FREE_FLIGHT, True, "fish"),
}

# The stages' own cast. Hit points are multiples of the starting attack power (10); turning types come in
# pairs, a positive turn rate bending a downward swimmer toward the left of its field.
STAGE_TYPES = {
    "fish": EnemyType(5, 10, 2.5, 0.0, FREE_FLIGHT, False, "fish"),
    "squid": EnemyType(6, 10, 3.5, 0.0, FREE_FLIGHT, True, "squid"),
    "jelly_left": EnemyType(7, 20, 1.5, 0.0015, FREE_FLIGHT, False, "jellyfish"),
    "jelly_right": EnemyType(8, 20, 1.5, -0.0015, FREE_FLIGHT, False, "jellyfish"),
    "seal": EnemyType(9, 20, 3.0, 0.0, TURN_AT_PENGUIN, False, "seal"),
    "gull": EnemyType(11, 10, 4.0, 0.0, HOOK, False, "seagull"),
    "crab": EnemyType(12, 30, 2.0, 0.0, TURN_AT_PENGUIN, False, "crab"),
    "puffer": EnemyType(13, 30, 2.5, 0.0, HOOK, False, "pufferfish"),
    "shark": EnemyType(14, 20, 4.5, 0.0, FREE_FLIGHT, True, "shark"),
    "ray_left": EnemyType(15, 20, 3.0, 0.006, FREE_FLIGHT, False, "ray"),
    "ray_right": EnemyType(16, 20, 3.0, -0.006, FREE_FLIGHT, False, "ray"),
    "eel": EnemyType(17, 20, 5.0, 0.0, HOOK, False, "eel"),
    "urchin": EnemyType(18, 40, 2.0, 0.0, FREE_FLIGHT, False, "urchin"),
    "krill": EnemyType(19, 10, 4.0, 0.0, FREE_FLIGHT, False, "krill"),
    "quick_fish": EnemyType(20, 10, 3.5, 0.0, FREE_FLIGHT, False, "fish"),
}

ENEMY_TYPES = {**BOSS_TYPES, **STAGE_TYPES}

# One row per form, in the order of the form tree: 0; 1, 2, 3; 11, 12; 21, 22; 31, 32.
# Columns: attack power, attack width, attack height, speed (pixels a frame).
# Branch 1 hits harder, branch 2 reaches further, branch 3 moves faster; each final form keeps its branch's
# strength and adds some of another, so every final clearly beats its middle form.
EVOLUTION = [
    (10, 96, 128, 4),   # 0  the young penguin
    (20, 96, 128, 4),   # 1  power
    (10, 160, 192, 4),  # 2  reach
    (10, 112, 144, 6),  # 3  speed
    (40, 112, 160, 4),  # 11 power: one blow for anything but the tanks
    (30, 160, 192, 5),  # 12 power with reach
    (15, 256, 320, 4),  # 21 reach: two thirds of the field's width
    (20, 192, 256, 6),  # 22 reach with speed
    (20, 128, 176, 8),  # 31 speed: crosses the field in under a second
    (30, 112, 160, 7),  # 32 speed with power
]

PAD_BINDINGS = (8, 4, 1, 2, 16, 32, 256, 1024, 0, 0, 0, 0)
SOUND_VOLUMES = (100, 80)  # music, effects, percent


def write_tables(data: Path) -> None:
    numbers = [t.number for t in ENEMY_TYPES.values()]
    assert len(numbers) == len(set(numbers)), "two enemy types share a number"
    assert all(1 <= n <= 49 for n in numbers)
    assert len(PICTURES) <= 50 and len(EVOLUTION) == 10
    assert EVOLUTION[0] == (10, 96, 128, 4), "row 0 holds the starting values"

    lines = sorted(ENEMY_TYPES.values(), key=lambda t: t.number)
    (data / "enemy.txt").write_text("".join(t.line() + "\n" for t in lines))
    (data / "pictures.txt").write_text("".join(f"{i},{name}\n" for i, name in enumerate(PICTURES)))
    (data / "evolution.txt").write_text("".join(",".join(map(str, row)) + "\n" for row in EVOLUTION))
    # The settings files hold one line without a line end, as the game writes them itself.
    (data / "keycon.txt").write_text(",".join(map(str, PAD_BINDINGS)))
    (data / "soundvol.txt").write_text(",".join(map(str, SOUND_VOLUMES)))
