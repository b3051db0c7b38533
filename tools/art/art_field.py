"""Pictures of the play field: the drifting ice, rocks, the attack wave and hit spark, and the stage-clear caption,
backdrop and digits.
"""

import random

from art_common import (GOLD, ICE, ICE_LIGHT, ICE_SHADE, NAVY_DEEP, OUTLINE, line, outlined, snowflake, star, svg,
                        text)

FIELD_WIDTH = 384
ICE_PERIOD = 640  # the ice scrolls by this many rows before it repeats, so everything is drawn periodic in it
FLOE_COLUMNS = 3
FLOE_ROWS = 6
FLOE_GAP = 16
WATER_LIGHT = "#86c6ea"
WATER_LINE = "#b3ddf3"
DIGIT_WIDTH = 24
DIGIT_HEIGHT = 46
DIGIT_FONT_SIZE = 42
DIGIT_ADVANCE = 0.696
DIGIT_SQUEEZE = 0.62
# Where the scene draws the stage-clear time over the backdrop (the backdrop's own coordinates): the digits' top,
# the 12-pixel gap between the seconds and the tenths, and the right end of the hundredths.
CLEAR_DIGITS_TOP = 308
CLEAR_POINT_GAP = (638, 650)
CLEAR_DIGITS_END = 698
DIGIT_BASELINE = 39


def rock():
    body = (f'<ellipse cx="25" cy="42" rx="17" ry="4" fill="#5a7ea0" opacity="0.35"/>'
            f'<path d="M9,36 L7,25 L13,13 L24,8 L36,11 L43,22 L42,35 L32,42 L17,42 Z" {outlined("#7d8ea6", 2.6)}/>'
            f'<path d="M13,33 L24,38 L38,33 L42,35 L32,42 L17,42 L9,36 Z" fill="#5d6d86"/>'
            f'<path d="M24,8 L26,22 L13,13 M26,22 L43,22 M26,22 L24,38" {line(1.4, "#5d6d86")}/>'
            f'<path d="M11,17 L13,13 L24,8 L36,11 L40,17 C35,19 32,15 28,18 C24,15 19,20 15,17 C14,19 12,19 11,17 Z" '
            f'{outlined("#ffffff", 1.6)}/>'
            f'<path d="M9,36 L7,25 L13,13 L24,8 L36,11 L43,22 L42,35 L32,42 L17,42 Z" {line(2.6)}/>')
    return svg(50, 50, body)


def hit_spark():
    glow = '<radialGradient id="g"><stop offset="0" stop-color="#ffffff"/><stop offset="0.5" stop-color="#fff3a0"/>' \
           '<stop offset="1" stop-color="#fff3a0" stop-opacity="0"/></radialGradient>'
    rays = " ".join(f"M{25 + 15 * dx},{25 + 15 * dy} L{25 + 23 * dx},{25 + 23 * dy}"
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, 0.7), (0.7, -0.7),
                                   (-0.7, -0.7)))
    body = (f'<circle cx="25" cy="25" r="22" fill="url(#g)"/>'
            f'<path d="{rays}" {line(3.2, "#ff8a1f")}/>'
            f'<polygon points="{star(25, 25, 19, 7, points=8)}" {outlined("#ffe14d", 2.2, "#e8620c")}/>'
            f'<polygon points="{star(25, 25, 10, 4, points=4, rotation=0.4)}" fill="#ffffff"/>')
    return svg(50, 50, body, glow)


def attack_wave():
    """The attack's reach: stretched over every rectangle, so it is built from soft shapes that scale well."""
    width, height = 96, 128
    defs = ('<linearGradient id="rise" x1="0" y1="1" x2="0" y2="0">'
            '<stop offset="0" stop-color="#7fdcff" stop-opacity="0.05"/>'
            '<stop offset="0.6" stop-color="#a8ecff" stop-opacity="0.35"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0.6"/></linearGradient>')
    arcs = []
    for k, (y, opacity) in enumerate(((6, 0.95), (38, 0.75), (70, 0.5), (100, 0.3))):
        arcs.append(f'<path d="M4,{y + 22} Q48,{y - 12} 92,{y + 22} Q48,{y + 4} 4,{y + 22} Z" fill="#ffffff" '
                    f'fill-opacity="{opacity}" stroke="#5cc8f5" stroke-opacity="{opacity}" stroke-width="2"/>')
    body = (f'<rect x="0" y="0" width="{width}" height="{height}" rx="14" fill="url(#rise)"/>' + "".join(arcs))
    return svg(width, height, body, defs)


def floe_seeds():
    """Centres of the floes, one per jittered cell, inside one period of the ice."""
    rng = random.Random(7)
    cell_w = FIELD_WIDTH / FLOE_COLUMNS
    cell_h = ICE_PERIOD / FLOE_ROWS
    return [((i + 0.5 + rng.uniform(-0.35, 0.35) + (0.25 if j % 2 else -0.25)) * cell_w,
             (j + 0.5 + rng.uniform(-0.3, 0.3)) * cell_h)
            for j in range(FLOE_ROWS) for i in range(FLOE_COLUMNS)]


def clip(poly, px, py, nx, ny):
    """The part of the polygon where (x - px, y - py) . (nx, ny) <= 0."""
    out = []
    for k, (x0, y0) in enumerate(poly):
        x1, y1 = poly[(k + 1) % len(poly)]
        d0 = (x0 - px) * nx + (y0 - py) * ny
        d1 = (x1 - px) * nx + (y1 - py) * ny
        if d0 <= 0:
            out.append((x0, y0))
        if (d0 < 0) != (d1 < 0) and d0 != d1:
            t = d0 / (d0 - d1)
            out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
    return out


def floe_cells(seeds):
    """Voronoi cells of the seeds with the seeds of the periods above and below, so the cells tile in y."""
    everyone = [(x, y + shift) for shift in (-ICE_PERIOD, 0, ICE_PERIOD) for x, y in seeds]
    cells = []
    for sx, sy in seeds:
        poly = [(-60, sy - ICE_PERIOD), (FIELD_WIDTH + 60, sy - ICE_PERIOD), (FIELD_WIDTH + 60, sy + ICE_PERIOD),
                (-60, sy + ICE_PERIOD)]
        for ox, oy in everyone:
            if (ox, oy) != (sx, sy):
                poly = clip(poly, (sx + ox) / 2, (sy + oy) / 2, ox - sx, oy - sy)
        cells.append(poly)
    return cells


def shrink(poly, gap):
    cx = sum(p[0] for p in poly) / len(poly)
    cy = sum(p[1] for p in poly) / len(poly)
    out = []
    for x, y in poly:
        dx, dy = x - cx, y - cy
        d = max((dx * dx + dy * dy) ** 0.5, 1)
        out.append((x - dx / d * gap, y - dy / d * gap))
    return out


def roughen(poly, rng, bumps=2, jitter=7.0):
    """Splits every edge and pushes the new corners in or out, so floes look broken rather than cut."""
    out = []
    for k, (x0, y0) in enumerate(poly):
        x1, y1 = poly[(k + 1) % len(poly)]
        out.append((x0, y0))
        length = max(((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5, 1)
        nx, ny = (y1 - y0) / length, -(x1 - x0) / length
        for b in range(1, bumps + 1):
            t = b / (bumps + 1) + rng.uniform(-0.08, 0.08)
            push = rng.uniform(-jitter, jitter)
            out.append((x0 + (x1 - x0) * t + nx * push, y0 + (y1 - y0) * t + ny * push))
    return out


def path_of(poly):
    return "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in poly) + " Z"


def ice_background():
    seeds = floe_seeds()
    cells = floe_cells(seeds)
    shadows, floes, marks, chunks, waves = [], [], [], [], []
    for n, cell in enumerate(cells):
        for shift in (-ICE_PERIOD, 0, ICE_PERIOD):
            # A fresh generator per floe and copy keeps every copy identical, which is what makes the wrap seamless.
            rng = random.Random(1000 + n)
            poly = [(x, y + shift) for x, y in roughen(shrink(cell, FLOE_GAP), rng)]
            d = path_of(poly)
            shadows.append(f'<path d="{d}" transform="translate(0,5)"/>')
            floes.append(f'<path d="{d}"/>')
            cx, cy = seeds[n][0], seeds[n][1] + shift
            for _ in range(2):
                sx, sy = cx + rng.uniform(-28, 28), cy + rng.uniform(-28, 28)
                rx, ry = rng.uniform(14, 28), rng.uniform(6, 11)
                marks.append(f'<ellipse cx="{sx:.1f}" cy="{sy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="{ICE_LIGHT}"/>')
            x0, y0 = cx + rng.uniform(-40, 0), cy + rng.uniform(-30, 30)
            crack = (f"M{x0:.1f},{y0:.1f} l{rng.uniform(8, 16):.1f},{rng.uniform(-6, 6):.1f} "
                     f"l{rng.uniform(8, 16):.1f},{rng.uniform(-8, 8):.1f} l{rng.uniform(6, 12):.1f},{rng.uniform(-6, 6):.1f}")
            marks.append(f'<path d="{crack}" {line(1.4, "#a4cfe8")}/>')
            for _ in range(3):
                marks.append(f'<circle cx="{cx + rng.uniform(-45, 45):.1f}" cy="{cy + rng.uniform(-45, 45):.1f}" '
                             f'r="1.4" fill="#ffffff"/>')
            corner_x, corner_y = poly[0]
            chunk = roughen([(corner_x - 7, corner_y - 12), (corner_x + 6, corner_y - 13), (corner_x + 7, corner_y - 3),
                             (corner_x - 5, corner_y - 2)], rng, 1, 2)
            chunks.append(f'<path d="{path_of(chunk)}"/>')
            wx, wy = cx + rng.uniform(-60, 60), cy + rng.uniform(40, 70)
            waves.append(f"M{wx:.1f},{wy:.1f} q8,-5 16,0 t16,0")
    body = (f'<rect width="{FIELD_WIDTH}" height="{ICE_PERIOD}" fill="{WATER_LIGHT}"/>'
            f'<path d="{" ".join(waves)}" {line(2, WATER_LINE)}/>'
            f'<g fill="{ICE_SHADE}" stroke="{ICE_SHADE}" stroke-width="10" stroke-linejoin="round">{"".join(shadows)}</g>'
            f'<g fill="{ICE}" stroke="{ICE}" stroke-width="10" stroke-linejoin="round">{"".join(floes)}</g>'
            + "".join(marks) +
            f'<g fill="{ICE_LIGHT}" stroke="{ICE_SHADE}" stroke-width="1.5">{"".join(chunks)}</g>')
    return svg(FIELD_WIDTH, ICE_PERIOD, body)


def digit_gradient(name):
    return (f'<linearGradient id="{name}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/>'
            f'<stop offset="1" stop-color="#ffe27a"/></linearGradient>')


def clear_backdrop():
    """The backdrop of the stage clear over both fields. The caption and the time stand on the right field's half
    of the band, so the backdrop carries what the digit cells cannot: the decimal point in the gap between seconds
    and tenths, the unit after the hundredths, and three gold stars on the left field's half."""
    defs = ('<linearGradient id="band" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#0a1838" stop-opacity="0.55"/>'
            '<stop offset="0.35" stop-color="#16306a" stop-opacity="0.78"/>'
            '<stop offset="0.65" stop-color="#16306a" stop-opacity="0.78"/>'
            '<stop offset="1" stop-color="#0a1838" stop-opacity="0.55"/></linearGradient>'
            + digit_gradient("digit"))
    flakes = "".join(snowflake(x, y, r, "#cfe9ff", 2, 0.18)
                     for x, y, r in ((60, 80, 26), (250, 470, 34), (700, 90, 22), (760, 520, 30), (390, 160, 18)))
    baseline = CLEAR_DIGITS_TOP + DIGIT_BASELINE
    point_x = (CLEAR_POINT_GAP[0] + CLEAR_POINT_GAP[1]) / 2
    time_marks = (f'<circle cx="{point_x}" cy="{baseline - 4}" r="4" {outlined("url(#digit)", 2.5, OUTLINE)}/>'
                  + text(CLEAR_DIGITS_END + 3, baseline, 26, "s", fill="url(#digit)", stroke=OUTLINE,
                         stroke_width=4, anchor="start"))
    stars = "".join(f'<polygon points="{star(x, y, r, r * 0.45)}" {outlined(GOLD, 3, NAVY_DEEP)}/>'
                    for x, y, r in ((122, 312, 28), (192, 290, 40), (262, 312, 28)))
    body = (f'<rect width="800" height="600" fill="url(#band)"/>'
            f'<rect x="0" y="190" width="800" height="210" fill="#2a5aa8" opacity="0.25"/>'
            f'<path d="M0,190 L800,190 M0,400 L800,400" {line(2, "#9fd3f0")} opacity="0.5"/>' + flakes
            + time_marks + stars)
    return svg(800, 600, body, defs)


def clear_caption():
    defs = ('<linearGradient id="gold" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fffbe0"/>'
            f'<stop offset="0.55" stop-color="{GOLD}"/><stop offset="1" stop-color="#ff9f1a"/></linearGradient>')
    body = (text(165, 64, 42, "STAGE CLEAR!", fill="url(#gold)", stroke=NAVY_DEEP, stroke_width=8,
                 extra='font-stretch="condensed"')
            + "".join(f'<polygon points="{star(x, y, r, r * 0.38, points=4)}" {outlined("#ffffff", 1.2, GOLD)}/>'
                      for x, y, r in ((14, 20, 9), (318, 16, 8), (300, 78, 6), (30, 80, 5))))
    return svg(330, 96, body, defs)


def clear_digits():
    """Digits 0-9 in 24 x 46 cells, each centred in its cell; the face is squeezed to fit the narrow cells."""
    defs = digit_gradient("digit")
    # librsvg shifts anchored text by the unscaled width, so the digit is placed from its start instead:
    # every digit of the face has the same advance, DIGIT_ADVANCE em.
    start = -DIGIT_ADVANCE * DIGIT_FONT_SIZE / 2
    cells = "".join(f'<g transform="translate({DIGIT_WIDTH * d + DIGIT_WIDTH / 2},{DIGIT_BASELINE}) scale({DIGIT_SQUEEZE},1)">'
                    + text(start, 0, DIGIT_FONT_SIZE, str(d), fill="url(#digit)", stroke=OUTLINE, stroke_width=5,
                           anchor="start") + '</g>'
                    for d in range(10))
    return svg(DIGIT_WIDTH * 10, DIGIT_HEIGHT, cells, defs)


def pictures():
    return {
        "rock": rock(),
        "attackEffect": hit_spark(),
        "atack": attack_wave(),
        "back": ice_background(),
        "black": clear_backdrop(),
        "moji1": clear_caption(),
        "moji2": clear_digits(),
    }
