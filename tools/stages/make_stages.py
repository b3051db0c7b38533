#!/usr/bin/env python3
"""Writes the game's data folder: the four stage scripts and the tables of tables.py.

    python3 tools/stages/make_stages.py [data folder]

Each stage is written as a list of waves, second by second. The rules the designs keep:
- waves before the boss row last 60 to 100 seconds in stages 1 to 3 and bring at least 60 enemies, so that a
  player who takes most of them evolves twice (20 kills a step) before the last boss;
- the two fields rarely get the same thing: mirrored waves meet both penguins in step, waves at the same x
  in both fields (`twin`) or in one field only make the player choose where to fight and where to dodge;
- rock walls always leave a passage that both penguins can take at once;
- the last waves end a few seconds before the boss row, so the boss enters an empty field.
Running it twice gives the same files.
"""

import sys
from pathlib import Path

from tables import write_tables
from waves import (FPS, LEFT, RANDOM, RIGHT, Stage, column, line, mirrored, rocks, seconds, staircase,
                   sweep, twin, vee, volley, wall)


def stage0() -> Stage:
    """Practice: the gauge starts full, so a few easy waves to try a new form on, then the queen fish."""
    s = Stage("stage0")
    at = seconds
    mirrored(column, s, at(1), "fish", 112, 5, 24)
    mirrored(vee, s, at(5), "fish", 176, 64, 20)
    volley(s, at(9), "squid", 6, 40, xs=(64, 288, 176))
    twin(column, s, at(14), "fish", 64, 4, 24, delay=60)
    mirrored(line, s, at(18), "gull", [96, 256])
    wall(s, at(21), left_gap=range(3, 8), right_gap=range(4, 9))
    mirrored(column, s, at(23), "seal", 32, 2, 50)
    s.boss(at(28), "queen fish")
    return s


def stage1() -> Stage:
    """The floe: fish, squid, drifting jellyfish; gulls and seals appear; two rock walls. The queen fish."""
    s = Stage("stage1")
    at = seconds
    # Opening: mirrored schools that both penguins meet at once.
    mirrored(column, s, at(1), "fish", 112, 5, 24)
    mirrored(vee, s, at(5), "fish", 176, 64, 20)
    # The fields part: the same column on the same side of both fields.
    twin(column, s, at(9), "fish", 64, 5, 20, delay=120)
    mirrored(line, s, at(13.5), "jelly_left", [256, 320])
    volley(s, at(16), "squid", 6, 45, xs=(64, 288, 176))
    rocks(s, at(20), LEFT, [2, 7])
    rocks(s, at(20), RIGHT, [5, 9, 10])
    # Diagonals running the same way in both fields cross the mirrored penguins.
    twin(sweep, s, at(21), "fish", 0, 352, 6, 15)
    # Seals wait for the penguins' height, then slide at them.
    twin(column, s, at(26), "seal", 32, 1, 0)
    twin(column, s, at(28), "seal", 320, 1, 0)
    mirrored(line, s, at(30), "gull", [96, 256])
    wall(s, at(33), left_gap=range(4, 9), right_gap=range(3, 8))
    # A krill swarm, first in one field, then in the other.
    column(s, at(35), "krill", RIGHT, RANDOM, 8, 15)
    column(s, at(37), "krill", LEFT, RANDOM, 8, 15)
    twin(column, s, at(40), "quick_fish", 176, 6, 18)
    volley(s, at(44), "squid", 8, 30, first=LEFT, xs=(32, 320, 176, 96))
    mirrored(line, s, at(48), "jelly_right", [0, 96, 192])
    twin(line, s, at(52), "gull", [64], delay=40)
    mirrored(column, s, at(55), "seal", 64, 2, 60)
    rocks(s, at(58), RIGHT, [0, 1, 6])
    rocks(s, at(58), LEFT, [4, 11])
    mirrored(column, s, at(58.5), "quick_fish", 224, 4, 20)
    # Finale: a V in the right field while squid dart at the left penguin.
    vee(s, at(62), "quick_fish", RIGHT, 128, 64, 18)
    volley(s, at(62), "squid", 4, 40, first=LEFT, xs=(64, 288))
    wall(s, at(66), left_gap=range(1, 6), right_gap=range(6, 11))
    twin(sweep, s, at(67), "fish", 352, 0, 5, 15)
    s.boss(at(72), "queen fish")
    return s


def stage2() -> Stage:
    """Open water: rays curve, crabs and seals slide, pufferfish hook back, sharks aim. The killer whale."""
    s = Stage("stage2")
    at = seconds
    mirrored(vee, s, at(1), "quick_fish", 176, 64, 18)
    mirrored(line, s, at(4), "ray_left", [64], angle=-30)
    mirrored(line, s, at(5), "ray_right", [288], angle=30)
    twin(column, s, at(8), "fish", 96, 5, 18, delay=60)
    volley(s, at(12), "shark", 6, 40, xs=(RANDOM,))
    # Crabs come down slowly and scuttle at the penguins: one field at a time.
    column(s, at(16), "crab", RIGHT, 32, 2, 60)
    column(s, at(17), "crab", LEFT, 320, 2, 60)
    mirrored(line, s, at(20), "puffer", [128])
    twin(sweep, s, at(22), "quick_fish", 352, 0, 7, 12)
    wall(s, at(26), left_gap=range(2, 7), right_gap=range(4, 10))
    staircase(s, at(28), RIGHT, 0, 3, 4, 24)
    column(s, at(28), "krill", LEFT, RANDOM, 10, 12)
    mirrored(line, s, at(31), "gull", [48, 304])
    twin(line, s, at(34), "ray_left", [32], angle=-40)
    twin(line, s, at(35), "ray_right", [320], angle=40)
    volley(s, at(37), "squid", 8, 30, xs=(64, 288, 176, 120))
    mirrored(column, s, at(42), "seal", 320, 3, 45)
    twin(column, s, at(44), "urchin", 176, 2, 90)
    mirrored(vee, s, at(48), "fish", 96, 48, 16)
    column(s, at(51), "shark", LEFT, RANDOM, 4, 30)
    column(s, at(51), "krill", RIGHT, RANDOM, 10, 12)
    wall(s, at(55), left_gap=range(6, 11), right_gap=range(1, 6))
    twin(line, s, at(57), "puffer", [64, 288], delay=90)
    mirrored(sweep, s, at(60), "quick_fish", 0, 352, 6, 12)
    column(s, at(63), "crab", RIGHT, 320, 3, 40)
    twin(column, s, at(64), "fish", 240, 6, 16)
    mirrored(line, s, at(67), "ray_left", [32, 128], angle=-25)
    volley(s, at(68), "shark", 8, 28)
    # Finale: seals from both edges of both fields, then a gull pincer.
    line(s, at(72), "seal", RIGHT, [0, 352])
    line(s, at(74), "seal", LEFT, [0, 352])
    mirrored(line, s, at(77), "gull", [32, 320])
    twin(sweep, s, at(78), "krill", 0, 352, 8, 10)
    s.boss(at(84), "killer whale")
    return s


def stage3() -> Stage:
    """The deep: eels, urchins and everything before, denser; more walls. The whale."""
    s = Stage("stage3")
    at = seconds
    mirrored(column, s, at(1), "quick_fish", 64, 6, 15)
    twin(column, s, at(2), "quick_fish", 288, 6, 15)
    volley(s, at(6), "shark", 6, 30)
    twin(line, s, at(9), "eel", [96], delay=30)
    mirrored(line, s, at(11), "eel", [256])
    wall(s, at(13), left_gap=range(3, 8), right_gap=range(3, 9))
    column(s, at(14), "krill", RIGHT, RANDOM, 12, 10)
    column(s, at(15), "urchin", LEFT, 176, 2, 60)
    mirrored(line, s, at(19), "jelly_left", [224, 288, 352])
    mirrored(line, s, at(20), "ray_right", [352], angle=40)
    twin(column, s, at(23), "crab", 32, 2, 50, delay=25)
    volley(s, at(26), "squid", 10, 24, xs=(32, 320, 176, 96, 256))
    mirrored(vee, s, at(30), "quick_fish", 112, 48, 14)
    twin(line, s, at(32), "puffer", [176])
    staircase(s, at(33), LEFT, 11, -3, 4, 20)
    staircase(s, at(33), RIGHT, 0, 3, 4, 20)
    twin(sweep, s, at(36), "fish", 0, 352, 8, 12)
    mirrored(line, s, at(39), "gull", [32, 176, 320])
    column(s, at(42), "shark", RIGHT, RANDOM, 5, 24)
    column(s, at(42), "seal", LEFT, 352, 3, 40)
    wall(s, at(46), left_gap=range(0, 5), right_gap=range(7, 12))
    twin(line, s, at(48), "eel", [320], delay=40)
    mirrored(column, s, at(50), "urchin", 64, 2, 70)
    column(s, at(51), "krill", LEFT, RANDOM, 12, 10)
    column(s, at(51), "krill", RIGHT, RANDOM, 12, 10)
    twin(line, s, at(55), "ray_left", [0], angle=-45)
    mirrored(line, s, at(56), "ray_right", [256, 352], angle=30)
    volley(s, at(59), "shark", 10, 22, first=LEFT)
    mirrored(line, s, at(63), "puffer", [64, 288])
    twin(column, s, at(65), "crab", 320, 2, 45)
    wall(s, at(68), left_gap=range(5, 10), right_gap=range(2, 8))
    mirrored(sweep, s, at(70), "quick_fish", 352, 0, 8, 10)
    twin(line, s, at(73), "gull", [96, 256], delay=30)
    column(s, at(76), "eel", RIGHT, 32, 3, 40)
    column(s, at(76), "eel", LEFT, 32, 3, 40)
    # Finale: a school down the middle of both fields with squid darting in from the sides.
    twin(column, s, at(80), "fish", 176, 8, 14)
    volley(s, at(81), "squid", 6, 30, xs=(0, 352))
    mirrored(line, s, at(85), "seal", [0])
    twin(sweep, s, at(86), "krill", 352, 0, 8, 10)
    s.boss(at(92), "whale")
    return s


def check(stage: Stage, seconds_range, min_enemies: int) -> None:
    boss = stage.boss_time() / FPS
    enemies = stage.enemies_before_boss()
    assert seconds_range[0] <= boss <= seconds_range[1], f"{stage.name}: boss row at {boss} s"
    assert enemies >= min_enemies, f"{stage.name}: only {enemies} enemies before the boss"
    print(f"{stage.name}: boss row at {boss:.1f} s, {enemies} enemies before it, {len(stage.rows)} rows")


def main() -> None:
    data = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "data"
    data.mkdir(parents=True, exist_ok=True)
    write_tables(data)
    stages = [(stage0(), (15, 40), 30), (stage1(), (60, 100), 60), (stage2(), (60, 100), 60),
              (stage3(), (60, 100), 60)]
    for number, (stage, span, minimum) in enumerate(stages):
        check(stage, span, minimum)
        (data / f"stage{number}.txt").write_text(stage.text())


if __name__ == "__main__":
    main()
