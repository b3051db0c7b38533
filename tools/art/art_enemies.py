"""The sea creatures that attack the penguins: two frames each, 50 x 50, the 32 x 32 body square in the middle.

Enemies mostly swim down the field toward the penguins, so the creatures face down. The base names are the ones
data/pictures.txt lists: <name>_1.png and <name>_2.png.
"""

import math

from art_common import OUTLINE, line, outlined, svg

SIZE = 50


def eye(x, y, r=2.4, look_down=True):
    dy = 0.6 if look_down else 0
    return (f'<circle cx="{x}" cy="{y}" r="{r}" {outlined("#ffffff", 1.2)}/>'
            f'<circle cx="{x}" cy="{y + dy}" r="{r * 0.55}" fill="{OUTLINE}"/>')


def angry_eye(x, y, r, side):
    """An eye with a slanted brow; side -1 for the left eye, 1 for the right."""
    return (eye(x, y, r) + f'<path d="M{x - r * 1.2 * side},{y - r * 0.9} L{x + r * 1.1 * side},{y - r * 1.7}" '
            f'{line(1.6)}/>')


def fish(f):
    sway = 4 if f == 0 else -4
    body = (f'<path d="M25,{9} L{25 + sway - 7},{1} L{25 + sway + 7},{1} Z" {outlined("#ffb347")}/>'
            f'<path d="M25,8 C35,12 36,30 25,44 C14,30 15,12 25,8 Z" {outlined("#ff7b54")}/>'
            f'<path d="M19,20 Q25,23 31,20 M18,27 Q25,30 32,27" {line(2.4, "#ffd166")}/>'
            f'<path d="M33,26 L40,{22 if f == 0 else 30} L34,32 Z" {outlined("#ffb347", 1.6)}/>'
            f'<path d="M17,26 L10,{30 if f == 0 else 22} L16,32 Z" {outlined("#ffb347", 1.6)}/>'
            + eye(21, 35, 2.4) + eye(29, 35, 2.4) +
            f'<path d="M23,41 Q25,43 27,41" {line(1.4)}/>')
    return body


def squid(f):
    legs = []
    for i in range(5):
        x = 17 + i * 4
        bend = (3 if (i + f) % 2 == 0 else -3)
        legs.append(f'<path d="M{x},30 C{x + bend},36 {x - bend},41 {x + bend * 0.6},47" {line(4.6)}/>'
                    f'<path d="M{x},30 C{x + bend},36 {x - bend},41 {x + bend * 0.6},47" {line(2.4, "#d98ee6")}/>')
    fins = 7 if f == 0 else 4
    return ("".join(legs) +
            f'<path d="M25,3 L{25 - 9 - fins},12 L16,14 Z M25,3 L{25 + 9 + fins},12 L34,14 Z" {outlined("#b565c9")}/>'
            f'<path d="M25,3 C33,9 35,22 33,31 L17,31 C15,22 17,9 25,3 Z" {outlined("#c77ad8")}/>'
            f'<circle cx="25" cy="14" r="2" fill="#e9b3f2"/><circle cx="21" cy="19" r="1.4" fill="#e9b3f2"/>'
            + eye(20.5, 26, 2.6) + eye(29.5, 26, 2.6))


def jellyfish(f):
    squash = 1.0 if f == 0 else 0.86
    widen = 0 if f == 0 else 2
    tentacles = []
    for i, x in enumerate((16, 21, 25, 29, 34)):
        w = 2.5 if (i + f) % 2 else -2.5
        tentacles.append(f'<path d="M{x},28 Q{x + w},34 {x},39 T{x},{47 - f * 3}" {line(3.6)}/>'
                         f'<path d="M{x},28 Q{x + w},34 {x},39 T{x},{47 - f * 3}" {line(1.6, "#ffb8e0")}/>')
    top = 5 + (1 - squash) * 20
    return ("".join(tentacles) +
            f'<path d="M{9 - widen},29 C{9 - widen},{top} {41 + widen},{top} {41 + widen},29 '
            f'Q37,26 33,29 Q29,26 25,29 Q21,26 17,29 Q13,26 {9 - widen},29 Z" '
            f'{outlined("#ff8fd0")} fill-opacity="0.92"/>'
            f'<path d="M16,{top + 8} Q20,{top + 4} 26,{top + 3}" {line(2.2, "#ffd6ef")}/>'
            + eye(20, 21, 2.2) + eye(30, 21, 2.2) +
            f'<path d="M23,25 Q25,27 27,25" {line(1.3)}/>')


def seal(f):
    up = -5 if f == 0 else 3
    return (f'<path d="M14,28 L{4},{28 + up} L{7},{33 + up} L15,34 Z" {outlined("#7e8aa0")}/>'
            f'<path d="M36,28 L{46},{28 + up} L{43},{33 + up} L35,34 Z" {outlined("#7e8aa0")}/>'
            f'<path d="M20,43 L17,48 L25,45 L33,48 L30,43 Z" {outlined("#7e8aa0", 1.8)}/>'
            f'<ellipse cx="25" cy="29" rx="12" ry="15" {outlined("#9aa6bb")}/>'
            f'<ellipse cx="25" cy="33" rx="8" ry="9" fill="#c6cfdd"/>'
            f'<circle cx="25" cy="17" r="11" {outlined("#9aa6bb")}/>'
            + eye(20.5, 16, 2.8) + eye(29.5, 16, 2.8) +
            f'<ellipse cx="25" cy="21.5" rx="4.5" ry="3" fill="#e1e7f0"/>'
            f'<ellipse cx="25" cy="20.3" rx="1.8" ry="1.2" fill="{OUTLINE}"/>'
            f'<path d="M21,22 L14,21 M21,23.5 L14,25 M29,22 L36,21 M29,23.5 L36,25" {line(0.9)}/>')


def pufferfish(f):
    r = 15 if f == 0 else 12
    spikes = []
    for i in range(14):
        a = 2 * math.pi * i / 14 + 0.1
        x1, y1 = 25 + r * math.cos(a), 26 + r * math.sin(a)
        x2, y2 = 25 + (r + 5) * math.cos(a), 26 + (r + 5) * math.sin(a)
        spikes.append(f'M{x1:.1f},{y1:.1f} L{x2:.1f},{y2:.1f}')
    return (f'<path d="{" ".join(spikes)}" {line(2.6)}/>'
            f'<path d="M25,{26 - r - 2} L19,{26 - r - 9} L31,{26 - r - 9} Z" {outlined("#f2a93b", 1.6)}/>'
            f'<circle cx="25" cy="26" r="{r}" {outlined("#ffd34e")}/>'
            f'<ellipse cx="25" cy="{26 + r * 0.35}" rx="{r * 0.7}" ry="{r * 0.45}" fill="#fff2b3"/>'
            f'<circle cx="{25 - r * 0.5}" cy="{26 - r * 0.45}" r="1.3" fill="#c98a1e"/>'
            f'<circle cx="{25 + r * 0.55}" cy="{26 - r * 0.5}" r="1.3" fill="#c98a1e"/>'
            + angry_eye(25 - r * 0.42, 25, 2.4, -1) + angry_eye(25 + r * 0.42, 25, 2.4, 1) +
            f'<ellipse cx="25" cy="{26 + r * 0.55}" rx="2.2" ry="{1.8 if f == 0 else 1.2}" {outlined("#ff8a80", 1.2)}/>')


def crab(f):
    open_ = 0 if f == 0 else 1
    legs = "".join(f'<path d="M{25 + 9 * s},{26 + k * 4} L{25 + 17 * s},{24 + k * 6 + open_ * 2}" {line(3)}/>'
                   for s in (-1, 1) for k in range(3))
    claws = ""
    for s in (-1, 1):
        cx = 25 + 14 * s
        claws += (f'<path d="M{25 + 7 * s},24 L{cx},{16}" {line(3.6)}/>'
                  f'<path d="M{cx},{18} C{cx - 7 * s},{14} {cx - 6 * s},{5} {cx},{4} '
                  f'L{cx + (2 + 3 * open_) * s},{10} L{cx + 1 * s},{12} L{cx + (6 + 2 * open_) * s},{8} '
                  f'C{cx + 8 * s},{14} {cx + 5 * s},{19} {cx},{18} Z" {outlined("#f05a3c", 1.8)}/>')
    return (legs + claws +
            f'<ellipse cx="25" cy="30" rx="13" ry="10" {outlined("#e8452c")}/>'
            f'<path d="M17,33 Q25,38 33,33" {line(1.4, "#ff9c84")}/>'
            f'<path d="M21,22 L21,17 M29,22 L29,17" {line(1.8)}/>'
            + eye(21, 16, 2.5) + eye(29, 16, 2.5) +
            f'<path d="M22,{31 + open_} Q25,{34 + open_} 28,{31 + open_}" {line(1.4)}/>')


def seagull(f):
    if f == 0:
        wing = "M22,22 C15,14 8,14 2,18 C8,20 12,23 14,28 C17,25 20,25 22,26 Z"
    else:
        wing = "M22,22 C15,25 8,30 3,36 C10,34 14,33 16,32 C18,29 20,28 22,27 Z"
    mirrored = f'<path d="{wing}" {outlined("#d9e3ef")} transform="translate(50,0) scale(-1,1)"/>'
    tips = "M2,18 C5,18 7,19 8,20" if f == 0 else "M3,36 C5,34 7,33 9,33"
    return (f'<path d="M21,12 L25,4 L29,12 Z" {outlined("#f4f7fb", 1.8)}/>'
            f'<path d="{wing}" {outlined("#d9e3ef")}/>' + mirrored +
            f'<path d="{tips}" {line(3, "#4a5570")}/>'
            f'<path d="{tips}" {line(3, "#4a5570")} transform="translate(50,0) scale(-1,1)"/>'
            f'<ellipse cx="25" cy="25" rx="6" ry="13" {outlined("#ffffff")}/>'
            f'<circle cx="25" cy="36" r="6" {outlined("#ffffff")}/>'
            f'<path d="M22.5,40 L25,47 L27.5,40 Z" {outlined("#ffb21e", 1.4)}/>'
            f'<circle cx="22" cy="36" r="1.4" fill="{OUTLINE}"/><circle cx="28" cy="36" r="1.4" fill="{OUTLINE}"/>'
            f'<path d="M19.5,33.5 L23,34.5 M30.5,33.5 L27,34.5" {line(1.3)}/>')


def urchin(f):
    turn = 0 if f == 0 else math.pi / 16
    spikes = []
    for i in range(16):
        a = 2 * math.pi * i / 16 + turn
        length = 21 if i % 2 == 0 else 17
        spikes.append(f'M{25 + 9 * math.cos(a):.1f},{25 + 9 * math.sin(a):.1f} '
                      f'L{25 + length * math.cos(a):.1f},{25 + length * math.sin(a):.1f}')
    d = " ".join(spikes)
    return (f'<path d="{d}" {line(3.4)}/><path d="{d}" {line(1.6, "#a77be0")}/>'
            f'<circle cx="25" cy="25" r="11" {outlined("#5d3a9b")}/>'
            f'<circle cx="21" cy="21" r="2.5" fill="#8a63c9"/>'
            + angry_eye(21, 27, 2.3, -1) + angry_eye(29, 27, 2.3, 1))


def shark(f):
    sway = 5 if f == 0 else -5
    return (f'<path d="M25,12 L{25 + sway - 9},1 L{25 + sway},7 L{25 + sway + 9},1 Z" {outlined("#6d7f9c")}/>'
            f'<path d="M16,27 L5,{36 if f == 0 else 33} L17,34 Z M34,27 L45,{33 if f == 0 else 36} L33,34 Z" '
            f'{outlined("#6d7f9c")}/>'
            f'<path d="M25,6 C35,12 36,34 25,47 C14,34 15,12 25,6 Z" {outlined("#8497b5")}/>'
            f'<path d="M25,12 L25,30" {line(2.6, "#6d7f9c")}/>'
            f'<path d="M21,18 L25,11 L29,18 Z" {outlined("#6d7f9c", 1.6)}/>'
            + angry_eye(20.5, 36, 2.2, -1) + angry_eye(29.5, 36, 2.2, 1) +
            f'<path d="M20,42 L30,42" {line(1.4)}/>')


def shrimp(x, y, turn, scale=1.0):
    return (f'<g transform="translate({x},{y}) rotate({turn}) scale({scale})">'
            f'<path d="M0,-9 L-4,-13 L4,-13 Z" {outlined("#ff9b8a", 1.4)}/>'
            f'<path d="M0,-10 C6,-7 6,4 0,9 C-6,4 -6,-7 0,-10 Z" {outlined("#ff7a6e", 1.8)}/>'
            f'<path d="M-3.5,-3 L3.5,-3 M-4,1 L4,1" {line(1, "#ffc2b8")}/>'
            f'<path d="M-2,8 L-5,14 M2,8 L5,14" {line(1.2)}/>'
            f'<circle cx="-2" cy="6" r="1.2" fill="{OUTLINE}"/><circle cx="2" cy="6" r="1.2" fill="{OUTLINE}"/>'
            f'</g>')


def krill(f):
    d = 2 if f == 0 else -2
    return (shrimp(14, 17 + d, 12, 0.9) + shrimp(36, 17 - d, -12, 0.9) + shrimp(25, 31 + d, 0, 1.05))


def ray(f):
    lift = -6 if f == 0 else 4
    return (f'<path d="M25,22 C26,14 27,8 31,2" {line(2.4)}/>'
            f'<path d="M25,12 C30,13 36,18 {47},{25 + lift} C40,30 32,34 25,42 C18,34 10,30 {3},{25 + lift} '
            f'C14,18 20,13 25,12 Z" {outlined("#4b5fb3")}/>'
            f'<path d="M25,16 C29,20 31,30 25,38 C19,30 21,20 25,16 Z" fill="#6b80d1"/>'
            f'<circle cx="15" cy="{25 + lift * 0.4}" r="1.8" fill="#9fb3f2"/>'
            f'<circle cx="35" cy="{25 + lift * 0.4}" r="1.8" fill="#9fb3f2"/>'
            f'<path d="M21,42 L20,46 M29,42 L30,46" {line(2.2)}/>'
            + eye(21.5, 35, 2.1) + eye(28.5, 35, 2.1))


def eel(f):
    s = 1 if f == 0 else -1
    body = f"M{25 - 7 * s},2 C{25 + 10 * s},9 {25 + 10 * s},15 {25},20 S{25 - 11 * s},31 {25},38"
    return (f'<path d="{body}" {line(11)}/><path d="{body}" {line(7, "#6cb644")}/>'
            f'<path d="{body}" {line(2, "#c6e86a")} transform="translate({1.2 * s},0)"/>'
            f'<ellipse cx="25" cy="39" rx="7" ry="8" {outlined("#6cb644")}/>'
            f'<path d="M21,44 Q25,{49 if f == 0 else 46} 29,44 Z" {outlined("#c2414f", 1.4)}/>'
            + angry_eye(21.5, 37, 2.2, -1) + angry_eye(28.5, 37, 2.2, 1))


ENEMIES = {"fish": fish, "squid": squid, "jellyfish": jellyfish, "seal": seal, "pufferfish": pufferfish,
           "crab": crab, "seagull": seagull, "urchin": urchin, "shark": shark, "krill": krill, "ray": ray,
           "eel": eel}


def pictures():
    return {f"{name}_{frame + 1}": svg(SIZE, SIZE, draw(frame))
            for name, draw in ENEMIES.items() for frame in (0, 1)}
