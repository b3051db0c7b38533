"""Palette, SVG helpers and the penguin builder shared by every picture of the game.

All sprites share one outline colour and width so that penguins, sea creatures, rocks and bosses read as one
world against the pale ice. Sizes are in the picture's own pixels.
"""

OUTLINE = "#13224a"
SPRITE_STROKE = 2.2
FONT = "DejaVu Sans"

# Ice and sea.
ICE_LIGHT = "#eef7fd"
ICE = "#d6ecf8"
ICE_SHADE = "#b9dcf0"
WATER = "#5fa9d6"
WATER_DEEP = "#2f6fa8"
NAVY = "#142850"
NAVY_DEEP = "#0b1733"

# Penguin.
PENGUIN_BACK = "#24375f"
PENGUIN_CHICK = "#4a6592"
BELLY = "#fbfdff"
BEAK = "#ff9a1f"
FEET = "#ff8a12"
BLUSH = "#ff9fb3"

# Branch accents: power, reach, speed.
POWER = "#e0393e"
POWER_DARK = "#a11f2a"
REACH = "#2e9be6"
REACH_DARK = "#1b5fa8"
SPEED = "#38c172"
SPEED_DARK = "#1f8a4c"
GOLD = "#ffc928"
GOLD_DARK = "#d49400"
STEEL = "#b8c6d8"
WOOD = "#a86a32"


def svg(width, height, body, defs=""):
    """A whole SVG document of the given pixel size."""
    defs_block = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{defs_block}{body}</svg>\n')


def outlined(fill, width=SPRITE_STROKE, stroke=OUTLINE):
    """Attributes of a filled shape with the common outline."""
    return f'fill="{fill}" stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'


def line(width=SPRITE_STROKE, stroke=OUTLINE):
    return f'fill="none" stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'


def text(x, y, size, content, fill="#ffffff", stroke=None, stroke_width=0, anchor="middle", weight="bold",
         extra=""):
    """Text in the bundled sans face; a stroke is painted under the fill so letters keep their full shape."""
    outline_attr = ""
    if stroke:
        outline_attr = (f'stroke="{stroke}" stroke-width="{stroke_width}" stroke-linejoin="round" '
                        f'paint-order="stroke"')
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-weight="{weight}" font-size="{size}" '
            f'text-anchor="{anchor}" fill="{fill}" {outline_attr} {extra}>{content}</text>')


def star(cx, cy, outer, inner, points=5, rotation=0.0):
    """Points of a star polygon as an SVG points string."""
    import math
    pts = []
    for i in range(points * 2):
        radius = outer if i % 2 == 0 else inner
        angle = rotation + math.pi * i / points - math.pi / 2
        pts.append(f"{cx + radius * math.cos(angle):.2f},{cy + radius * math.sin(angle):.2f}")
    return " ".join(pts)


def snowflake(cx, cy, r, stroke="#ffffff", width=1.5, opacity=1.0):
    """A six-armed flake with small side twigs."""
    import math
    parts = []
    for i in range(6):
        a = math.pi * i / 3
        ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
        parts.append(f"M{cx:.1f},{cy:.1f} L{ex:.1f},{ey:.1f}")
        bx, by = cx + r * 0.6 * math.cos(a), cy + r * 0.6 * math.sin(a)
        for side in (-1, 1):
            ta = a + side * math.pi / 4
            parts.append(f"M{bx:.1f},{by:.1f} L{bx + r * 0.3 * math.cos(ta):.1f},{by + r * 0.3 * math.sin(ta):.1f}")
    return (f'<path d="{" ".join(parts)}" fill="none" stroke="{stroke}" stroke-width="{width}" '
            f'stroke-linecap="round" opacity="{opacity}"/>')


# A penguin is built in local units around its belly centre: the body spans about -15..19 vertically and
# -14..14 across at scale 1. Accessories are SVG fragments in the same local units, drawn behind the
# body ("back"), over it ("front") or over the face ("head").
def penguin_body(back=PENGUIN_BACK, chick=False, brows=None, eyes="round", crest=None, neck=None):
    parts = []
    # Flippers.
    parts.append(f'<path d="M-12,-3 C-19,2 -20,9 -19,13 C-15,11 -12,8 -10,5 Z" {outlined(back)}/>')
    parts.append(f'<path d="M12,-3 C19,2 20,9 19,13 C15,11 12,8 10,5 Z" {outlined(back)}/>')
    # Feet.
    parts.append(f'<ellipse cx="-6" cy="19" rx="5.2" ry="2.6" {outlined(FEET)}/>')
    parts.append(f'<ellipse cx="6" cy="19" rx="5.2" ry="2.6" {outlined(FEET)}/>')
    # Body and white front: belly with two eye patches.
    parts.append(f'<ellipse cx="0" cy="2" rx="14" ry="17" {outlined(back)}/>')
    parts.append(f'<path d="M0,-8 C3,-12 10,-11 10,-4 C13,2 12,14 0,17 C-12,14 -13,2 -10,-4 '
                 f'C-10,-11 -3,-12 0,-8 Z" fill="{BELLY}"/>')
    if neck:
        parts.append(f'<path d="M-10,-2 C-11,3 -9,6 -6,5 C-8,2 -8,0 -10,-2 Z M10,-2 C11,3 9,6 6,5 '
                     f'C8,2 8,0 10,-2 Z" fill="{neck}"/>')
    if chick:
        parts.append(f'<path d="M-2,-15 C-4,-19 -1,-20 0,-16 C1,-21 4,-19 2,-15" {line(1.6)}/>')
    # Eyes.
    for sx in (-1, 1):
        ex = 4.6 * sx
        if eyes == "round":
            parts.append(f'<ellipse cx="{ex}" cy="-4.5" rx="2.1" ry="2.7" fill="{OUTLINE}"/>')
            parts.append(f'<circle cx="{ex + 0.7}" cy="-5.5" r="0.9" fill="#ffffff"/>')
        elif eyes == "red":
            parts.append(f'<ellipse cx="{ex}" cy="-4.5" rx="2.1" ry="2.5" fill="#d0202a" stroke="{OUTLINE}" '
                         f'stroke-width="1"/>')
            parts.append(f'<circle cx="{ex + 0.6}" cy="-5.2" r="0.8" fill="#ffffff"/>')
        elif eyes == "fierce":
            parts.append(f'<ellipse cx="{ex}" cy="-4" rx="2" ry="2.2" fill="{OUTLINE}"/>')
            parts.append(f'<circle cx="{ex + 0.6}" cy="-4.8" r="0.8" fill="#ffffff"/>')
    if brows == "angry":
        parts.append(f'<path d="M-7.5,-9 L-2.5,-7 M7.5,-9 L2.5,-7" {line(1.8)}/>')
    if crest:
        parts.append(f'<path d="M-2,-8 L-9,-12 L-6,-9.5 L-12,-10 L-7,-7.5 L-13,-6 L-5,-6.5 Z" {outlined(crest, 1)}/>')
        parts.append(f'<path d="M2,-8 L9,-12 L6,-9.5 L12,-10 L7,-7.5 L13,-6 L5,-6.5 Z" {outlined(crest, 1)}/>')
    # Cheeks and beak.
    parts.append(f'<circle cx="-8.3" cy="-0.5" r="1.8" fill="{BLUSH}" opacity="0.7"/>')
    parts.append(f'<circle cx="8.3" cy="-0.5" r="1.8" fill="{BLUSH}" opacity="0.7"/>')
    parts.append(f'<path d="M-3.4,-2 Q0,-3.2 3.4,-2 L0,2.6 Z" {outlined(BEAK, 1.3)}/>')
    return "".join(parts)


def penguin(scale=1.0, cy=27.0, cx=25.0, back_items="", front_items="", **body):
    """A penguin group placed in a picture, its belly centre at (cx, cy)."""
    return (f'<g transform="translate({cx},{cy}) scale({scale})">{back_items}'
            f'{penguin_body(**body)}{front_items}</g>')
