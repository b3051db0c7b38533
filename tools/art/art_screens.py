"""Full-screen pictures, 1000 x 800: the frame around the fields, the title, game over, the result still and the
dark backdrop of the drum roll and ranking.
"""

import math
import random
import re

import art_bosses
import art_enemies
from art_common import (GOLD, ICE, ICE_LIGHT, ICE_SHADE, NAVY, NAVY_DEEP, OUTLINE, line, outlined, penguin,
                        snowflake, star, svg, text)
from art_penguins import form_brawler, form_pip

SCREEN_W = 1000
SCREEN_H = 800
LEFT_FIELD = (100, 50, 484, 650)
RIGHT_FIELD = (516, 50, 900, 650)
FRAME_LINE = "#8fcbef"
PLATE = "#e8f5fd"
RANK_PICTURE_X = 400
RANK_FIRST_ROW_Y = 200
RANK_ROW_STEP = 100


def inner(document):
    """The drawing of a picture without its <svg> wrapper, to place it inside a larger one."""
    return re.sub(r"^<svg[^>]*>", "", document.strip())[:-len("</svg>")]


def placed(document, x, y, scale=1.0, rotate=0.0, flip=False):
    mirror = " scale(-1,1)" if flip else ""
    return f'<g transform="translate({x},{y}) rotate({rotate}) scale({scale}){mirror}">{inner(document)}</g>'


def falling_snow(seed, count, area, radius=(1.5, 3.5), opacity=0.85):
    rng = random.Random(seed)
    x0, y0, x1, y1 = area
    return "".join(f'<circle cx="{rng.uniform(x0, x1):.0f}" cy="{rng.uniform(y0, y1):.0f}" '
                   f'r="{rng.uniform(*radius):.1f}" fill="#ffffff" opacity="{opacity}"/>' for _ in range(count))


def logo(x, y, size):
    grad = ('<linearGradient id="logo" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/>'
            '<stop offset="0.6" stop-color="#dff3ff"/><stop offset="1" stop-color="#8fd3ff"/></linearGradient>')
    drawing = (text(x + 5, y + 7, size, "Floeward", fill=NAVY_DEEP, stroke=NAVY_DEEP, stroke_width=size / 8,
                    extra='opacity="0.35"')
               + text(x, y, size, "Floeward", fill="url(#logo)", stroke=OUTLINE, stroke_width=size / 9))
    return grad, drawing


def layout():
    l, r = LEFT_FIELD, RIGHT_FIELD
    holes = (f"M0,0 H{SCREEN_W} V{SCREEN_H} H0 Z "
             f"M{l[0]},{l[1]} V{l[3]} H{l[2]} V{l[1]} Z M{r[0]},{r[1]} V{r[3]} H{r[2]} V{r[1]} Z")
    defs = ('<linearGradient id="frame" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1d3a6e"/>'
            f'<stop offset="1" stop-color="{NAVY_DEEP}"/></linearGradient>'
            '<linearGradient id="plate" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/>'
            f'<stop offset="1" stop-color="#cfe6f6"/></linearGradient>')
    parts = [f'<path d="{holes}" fill="url(#frame)" fill-rule="evenodd"/>']
    # Faint flakes on the frame, kept clear of the HUD spots.
    for x, y, rad in ((950, 120, 26), (950, 330, 18), (950, 520, 30), (60, 700, 0), (950, 720, 20), (50, 680, 16),
                      (500, 722, 0)):
        if rad:
            parts.append(snowflake(x, y, rad, "#9fd3f0", 2, 0.25))
    # The strip between the fields: a column of ice crystals.
    parts.append(f'<rect x="484" y="50" width="32" height="600" fill="{NAVY}"/>')
    for k in range(12):
        cy = 75 + k * 50
        parts.append(f'<path d="M500,{cy - 12} L507,{cy} L500,{cy + 12} L493,{cy} Z" fill="#bfe6ff" opacity="0.5" '
                     f'stroke="#e9f7ff" stroke-width="1"/>')
    # Field borders, just outside the fields.
    for x0, y0, x1, y1 in (l, r):
        parts.append(f'<rect x="{x0 - 3}" y="{y0 - 3}" width="{x1 - x0 + 6}" height="{y1 - y0 + 6}" rx="4" '
                     f'fill="none" stroke="{FRAME_LINE}" stroke-width="3"/>')
        parts.append(f'<rect x="{x0 - 6}" y="{y0 - 6}" width="{x1 - x0 + 12}" height="{y1 - y0 + 12}" rx="7" '
                     f'fill="none" stroke="{NAVY_DEEP}" stroke-width="2"/>')
    # Top band: a small logo, the plate behind "BOSS" and the slot of the boss bar.
    grad, _ = logo(0, 0, 10)
    defs += grad
    parts.append(text(50, 33, 17, "Floeward", fill="url(#logo)", stroke=OUTLINE, stroke_width=3))
    parts.append(f'<rect x="104" y="6" width="86" height="38" rx="8" fill="url(#plate)" stroke="{FRAME_LINE}" '
                 f'stroke-width="2"/>')
    parts.append(f'<rect x="193" y="4" width="710" height="41" rx="6" fill="#08122b" stroke="{FRAME_LINE}" '
                 f'stroke-width="2"/>')
    parts.append(f'<path d="M200,25 H896" {line(1, "#1d3a6e")} stroke-dasharray="6 10"/>')
    # Left band: lives plate and the kill gauge's surround with quarter marks.
    parts.append(text(50, 131, 15, "LIVES", fill="#cfe9ff"))
    parts.append(f'<rect x="8" y="140" width="84" height="104" rx="10" fill="url(#plate)" stroke="{FRAME_LINE}" '
                 f'stroke-width="2"/>')
    parts.append(text(30, 272, 15, "EVO", fill="#cfe9ff"))
    parts.append(f'<polygon points="{star(30, 283, 6, 2.5)}" fill="{GOLD}"/>')
    parts.append(f'<rect x="8" y="291" width="44" height="334" rx="6" fill="#08122b" stroke="{FRAME_LINE}" '
                 f'stroke-width="2"/>')
    for k in range(5):
        y = 298 + 80 * k
        parts.append(f'<path d="M55,{y} H{68 if k % 2 == 0 else 62}" {line(2, FRAME_LINE)}/>')
    parts.append(f'<polygon points="{star(76, 298, 9, 3.6)}" {outlined(GOLD, 1.4, "#8a5a00")}/>')
    # Bottom band: the evolution options. The game writes the keys that work them under "EVOLUTION", from the
    # bindings in force.
    parts.append(f'<path d="M150,676 H330 M670,676 H850" {line(1.5, FRAME_LINE)} opacity="0.6"/>')
    parts.append(text(500, 684, 20, "EVOLUTION", fill="#e9f7ff"))
    parts.append(f'<path d="M0,795 Q120,784 250,792 T520,790 T800,791 T1000,788 V800 H0 Z" fill="#cfe6f6" '
                 f'opacity="0.5"/>')
    return svg(SCREEN_W, SCREEN_H, "".join(parts), defs)


def ice_shelf(top):
    """The flat snow in front, its ragged edge at about y = top."""
    rng = random.Random(3)
    edge = " ".join(f"L{x},{top + rng.uniform(-8, 8):.0f}" for x in range(0, SCREEN_W + 1, 40))
    return (f'<path d="M0,{top} {edge} V{SCREEN_H} H0 Z" fill="{ICE_SHADE}"/>'
            f'<path d="M0,{top} {edge} V{SCREEN_H} H0 Z" transform="translate(0,18)" fill="{ICE_LIGHT}"/>'
            f'<path d="M0,{top + 18} {edge} " transform="translate(0,18)" {line(2, "#a9d4ee")}/>')


def sky(top_colour, bottom_colour, horizon, grad_id="sky"):
    grad = (f'<linearGradient id="{grad_id}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top_colour}"/>'
            f'<stop offset="1" stop-color="{bottom_colour}"/></linearGradient>')
    return grad, f'<rect width="{SCREEN_W}" height="{horizon}" fill="url(#{grad_id})"/>'


def sea(top, bottom, colour_top, colour_bottom, seed):
    grad = (f'<linearGradient id="sea" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{colour_top}"/>'
            f'<stop offset="1" stop-color="{colour_bottom}"/></linearGradient>')
    rng = random.Random(seed)
    waves = " ".join(f"M{rng.uniform(0, 960):.0f},{rng.uniform(top + 10, bottom - 10):.0f} q10,-6 20,0 t20,0"
                     for _ in range(26))
    return grad, (f'<rect y="{top}" width="{SCREEN_W}" height="{bottom - top}" fill="url(#sea)"/>'
                  f'<path d="{waves}" {line(2, "#ffffff")} opacity="0.35"/>')


def iceberg(x, y, w, h):
    return (f'<path d="M{x},{y} L{x + w * 0.2},{y - h * 0.7} L{x + w * 0.38},{y - h} L{x + w * 0.6},{y - h * 0.55} '
            f'L{x + w * 0.8},{y - h * 0.7} L{x + w},{y} Z" fill="#f4fbff" stroke="#9fcbe8" stroke-width="2"/>'
            f'<path d="M{x + w * 0.38},{y - h} L{x + w * 0.45},{y} L{x + w},{y} L{x + w * 0.8},{y - h * 0.7} '
            f'L{x + w * 0.6},{y - h * 0.55} Z" fill="#cfe7f7"/>')


def title():
    defs, parts = [], []
    g, s = sky("#7cc6f2", "#e8f7ff", 380)
    defs.append(g)
    parts.append(s)
    defs.append('<radialGradient id="sun"><stop offset="0" stop-color="#fffbe6"/>'
                '<stop offset="1" stop-color="#fffbe6" stop-opacity="0"/></radialGradient>')
    parts.append('<circle cx="840" cy="110" r="170" fill="url(#sun)"/>')
    parts += [iceberg(30, 382, 200, 70), iceberg(250, 382, 90, 30), iceberg(780, 382, 180, 56)]
    g, s = sea(380, 520, "#3f8fd0", "#7cc0ea", 5)
    defs.append(g)
    parts.append(s)
    parts.append(placed(art_enemies.svg(50, 50, art_enemies.fish(0)), 330, 392, 1.4, 150))
    parts.append(f'<path d="M300,455 q10,-18 20,0 q10,-14 20,0" {line(3, "#ffffff")}/>')
    parts.append(placed(art_enemies.svg(50, 50, art_enemies.jellyfish(0)), 560, 440, 1.1))
    parts.append(ice_shelf(510))
    # The crack between the two floes: one penguin on each side, mirror images.
    parts.append(f'<path d="M735,528 L722,600 L740,660 L716,730 L730,800 L700,800 L688,730 L712,660 L694,600 '
                 f'L708,528 Z" fill="#6fb6e4" stroke="#a9d4ee" stroke-width="3"/>')
    for cx, flip in ((590, True), (860, False)):
        parts.append(f'<ellipse cx="{cx}" cy="712" rx="80" ry="14" fill="#cfe3f2"/>')
        mirror = " scale(-1,1)" if flip else ""
        parts.append(f'<g transform="translate({cx},600) scale(4.3){mirror} translate(-25,-27)">{form_brawler()}</g>')
    parts.append(falling_snow(11, 70, (0, 0, SCREEN_W, 520)))
    grad, drawing = logo(500, 220, 140)
    defs.append(grad)
    parts.append(drawing)
    parts.append(text(500, 282, 26, "ONE PLAYER  \u2022  TWO PENGUINS", fill="#ffffff", stroke=OUTLINE,
                      stroke_width=5))
    return svg(SCREEN_W, SCREEN_H, "".join(parts), "".join(defs))


def dizzy_pip():
    spirals = "".join(f'<path d="M{x},-4.5 m-2.4,0 a2.4,2.4 0 1,1 2.4,2.4 a1.4,1.4 0 1,1 -1.4,-1.4" '
                      f'fill="none" stroke="{OUTLINE}" stroke-width="1.2"/>' for x in (-4.6, 4.6))
    patches = "".join(f'<circle cx="{x}" cy="-4.5" r="3.2" fill="#fbfdff"/>' for x in (-4.6, 4.6))
    stars = "".join(f'<polygon points="{star(x, y, 2.6, 1.1)}" {outlined(GOLD, 0.8)}/>'
                    for x, y in ((-10, -19), (0, -22), (10, -19)))
    bandage = f'<rect x="4" y="-14" width="9" height="3.4" rx="1" transform="rotate(25 8 -12)" {outlined("#ffe6c7", 0.8)}/>'
    return penguin(1.0, cy=27, back="#4a6592", chick=True, front_items=patches + spirals + stars + bandage)


def game_over():
    defs, parts = [], []
    g, s = sky("#141f45", "#4b5f96", 420)
    defs.append(g)
    parts.append(s)
    parts.append(falling_snow(21, 120, (0, 0, SCREEN_W, 420), (1, 2.6), 0.6))
    parts.append(f'<path d="M0,150 C120,110 260,140 330,120 C420,100 520,150 640,130 C760,110 880,140 1000,120 '
                 f'V0 H0 Z" fill="#0d1633" opacity="0.6"/>')
    g, s = sea(420, SCREEN_H, "#24497c", "#0f2447", 9)
    defs.append(g)
    parts.append(s)
    # One small floe left, cracked, with the dazed penguin on it.
    parts.append(f'<ellipse cx="500" cy="660" rx="250" ry="46" fill="#a9d4ee"/>'
                 f'<ellipse cx="500" cy="648" rx="246" ry="42" fill="{ICE}"/>'
                 f'<path d="M330,640 L380,660 L420,646 L470,668" {line(3, "#8fc3e3")}/>')
    parts.append(f'<g transform="translate(500,560) scale(4) translate(-25,-27)">{dizzy_pip()}</g>')
    for x, y, rot in ((170, 560, 20), (820, 600, -25)):
        parts.append(placed(art_enemies.svg(50, 50, art_enemies.shark(0)), x, y, 1.5, rot))
    grad, _ = logo(0, 0, 10)
    defs.append(grad)
    parts.append(text(505, 266, 130, "GAME OVER", fill=NAVY_DEEP, extra='opacity="0.5"'))
    parts.append(text(500, 260, 130, "GAME OVER", fill="url(#logo)", stroke=OUTLINE, stroke_width=14))
    return svg(SCREEN_W, SCREEN_H, "".join(parts), "".join(defs))


def result_still():
    defs, parts = [], []
    g, s = sky("#ffd98a", "#cdeeff", 420)
    defs.append(g)
    parts.append(s)
    rays = " ".join(f"M500,420 L{500 + 1400 * math.cos(a / 10):.0f},{420 - 1400 * abs(math.sin(a / 10)):.0f}"
                    for a in range(1, 31, 2))
    parts.append(f'<path d="{rays}" stroke="#ffffff" stroke-width="34" opacity="0.18"/>')
    parts.append('<circle cx="500" cy="420" r="90" fill="#fff6c9"/>')
    g, s = sea(400, 560, "#4aa0dc", "#8fd0f2", 13)
    defs.append(g)
    parts.append(s)
    # The beaten bosses surface behind the floe.
    parts.append(placed(art_bosses.queen_fish(1), 70, 390, 1.1))
    parts.append(placed(art_bosses.killer_whale(0), 380, 380, 1.1))
    parts.append(placed(art_bosses.whale(2), 690, 388, 1.1))
    parts.append(ice_shelf(540))
    trophy = (f'<path d="M-30,-60 H30 V-30 C30,0 -30,0 -30,-30 Z" {outlined(GOLD, 4)}/>'
              f'<path d="M-30,-50 C-50,-50 -50,-20 -24,-18 M30,-50 C50,-50 50,-20 24,-18" {line(6, OUTLINE)}/>'
              f'<path d="M-30,-50 C-50,-50 -50,-20 -24,-18 M30,-50 C50,-50 50,-20 24,-18" {line(3, GOLD)}/>'
              f'<rect x="-8" y="-6" width="16" height="22" {outlined(GOLD, 3)}/>'
              f'<rect x="-26" y="14" width="52" height="14" rx="3" {outlined("#8a5a1c", 3)}/>'
              f'<polygon points="{star(0, -36, 12, 5)}" fill="#fff4b0"/>')
    parts.append(f'<g transform="translate(500,668)">{trophy}</g>')
    for cx, flip in ((360, False), (640, True)):
        mirror = " scale(-1,1)" if flip else ""
        parts.append(f'<ellipse cx="{cx}" cy="742" rx="70" ry="12" fill="#cfe3f2"/>')
        parts.append(f'<g transform="translate({cx},638) scale(3.8){mirror} translate(-25,-27)">{form_pip()}</g>')
    rng = random.Random(17)
    colours = ("#e0393e", "#2e9be6", "#38c172", GOLD, "#ff7bb0")
    for _ in range(90):
        x, y = rng.uniform(0, SCREEN_W), rng.uniform(0, 560)
        parts.append(f'<rect x="{x:.0f}" y="{y:.0f}" width="8" height="14" rx="2" fill="{rng.choice(colours)}" '
                     f'transform="rotate({rng.uniform(0, 180):.0f} {x:.0f} {y:.0f})"/>')
    grad, _ = logo(0, 0, 10)
    defs.append(grad)
    defs.append('<linearGradient id="gold" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fffbe0"/>'
                f'<stop offset="0.55" stop-color="{GOLD}"/><stop offset="1" stop-color="#ff9f1a"/></linearGradient>')
    parts.append(text(500, 170, 92, "ALL CLEAR!", fill="url(#gold)", stroke=OUTLINE, stroke_width=12))
    parts.append(text(500, 240, 34, "THE PENGUINS RULE THE FLOES", fill="#ffffff", stroke=OUTLINE, stroke_width=7))
    return svg(SCREEN_W, SCREEN_H, "".join(parts), "".join(defs))


def roll_backdrop():
    defs, parts = [], []
    g, s = sky("#060d22", "#12295a", SCREEN_H)
    defs.append(g)
    parts.append(s)
    defs.append('<linearGradient id="aurora" x1="0" y1="0" x2="1" y2="0">'
                '<stop offset="0" stop-color="#3fe0b0" stop-opacity="0"/>'
                '<stop offset="0.5" stop-color="#3fe0b0" stop-opacity="0.16"/>'
                '<stop offset="1" stop-color="#7a6cff" stop-opacity="0"/></linearGradient>')
    parts.append('<path d="M0,120 C200,40 380,170 600,90 C760,40 880,90 1000,60 L1000,140 C860,170 760,110 600,170 '
                 'C380,250 200,120 0,200 Z" fill="url(#aurora)"/>')
    rng = random.Random(23)
    parts.append("".join(f'<circle cx="{rng.uniform(0, SCREEN_W):.0f}" cy="{rng.uniform(0, 700):.0f}" '
                         f'r="{rng.uniform(0.8, 1.8):.1f}" fill="#ffffff" opacity="{rng.uniform(0.2, 0.6):.2f}"/>'
                         for _ in range(140)))
    # Soft light where the ranking shows each row's penguin, so the dark outlines still read.
    defs.append('<radialGradient id="spot"><stop offset="0" stop-color="#4f86d0" stop-opacity="0.32"/>'
                '<stop offset="1" stop-color="#4f86d0" stop-opacity="0"/></radialGradient>')
    parts.append("".join(f'<circle cx="{RANK_PICTURE_X + 25}" cy="{y + 45}" r="44" fill="url(#spot)"/>'
                         for y in range(RANK_FIRST_ROW_Y, RANK_FIRST_ROW_Y + 5 * RANK_ROW_STEP, RANK_ROW_STEP)))
    parts.append(f'<path d="M0,760 L90,736 L160,748 L260,722 L330,744 L470,730 L560,748 L700,726 L820,746 '
                 f'L1000,732 V800 H0 Z" fill="#1a3a6e"/>'
                 f'<path d="M0,776 L140,766 L300,774 L520,762 L760,772 L1000,764 V800 H0 Z" fill="#0d2046"/>')
    return svg(SCREEN_W, SCREEN_H, "".join(parts), "".join(defs))


def pictures():
    return {"layout": layout(), "title": title(), "gameover": game_over(), "result": result_still(),
            "result2": roll_backdrop()}
