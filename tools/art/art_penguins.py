"""The penguin's forms, their evolution buttons and the two bonus looks of the ranking.

    picture      form  name        good at
    penguin1     0     Pip         a plain young penguin, the start of every run
    penguin2     1     Brawler     power   (red: headband, boxing gloves)
    penguin3     2     Lancer      reach   (blue: helmet, icicle lance)
    penguin4     3     Dasher      speed   (green: goggles, streaming scarf)
    penguin5     11    Titan       power   (horned helmet, champion belt, big gloves)
    penguin6     12    Crusher     power   (headband and a great hammer)
    penguin7     21    Harpooner   reach   (sailor cap, long barbed harpoon)
    penguin8     22    Frost Sage  reach   (wizard hat, crystal staff)
    penguin9     31    Jet         speed   (goggles and a twin rocket pack)
    penguin10    32    Ninja       speed   (headband with long tails, throwing star)
    penguin11    -     Emperor     bonus look: crown, cape, golden neck
    penguin12    -     Rockhopper  bonus look: yellow crest, red eyes

Buttons: button01/02/03 offer forms 1/2/3 from form 0; buttonF1/F2 offer forms F1 and F2 from form F.
"""

from art_common import (BEAK, GOLD, GOLD_DARK, OUTLINE, PENGUIN_BACK, PENGUIN_CHICK, POWER, POWER_DARK, REACH,
                        REACH_DARK, SPEED, SPEED_DARK, STEEL, WOOD, line, outlined, penguin, star, svg, text)

IVORY = "#f6ecd0"
ICE_CRYSTAL = "#bff0ff"
CAPE = "#7b3fb8"
FLAME = "#ffb12b"
FLAME_CORE = "#fff27a"
YOUNG_SCALE = 0.86
MIDDLE_SCALE = 0.94
GROWN_SCALE = 1.0


def headband(colour, tails=True, y=-10.5):
    band = (f'<path d="M-13,{y + 1} Q0,{y - 3} 13,{y + 1} L13.5,{y + 4} Q0,{y} -13.5,{y + 4} Z" '
            f'{outlined(colour, 1.4)}/>')
    tail = ""
    if tails:
        tail = (f'<path d="M11,{y + 2} C16,{y - 2} 20,{y - 4} 23,{y - 1} C19,{y} 17,{y + 2} 12,{y + 4} Z" '
                f'{outlined(colour, 1.4)}/>'
                f'<path d="M11,{y + 3} C16,{y + 3} 19,{y + 5} 22,{y + 9} C17,{y + 8} 15,{y + 6} 11,{y + 5} Z" '
                f'{outlined(colour, 1.4)}/>')
    return tail, band


def gloves(radius):
    return "".join(f'<circle cx="{18 * sx}" cy="10" r="{radius}" {outlined(POWER, 1.8)}/>'
                   f'<path d="M{18 * sx - radius * 0.6},{10 + radius * 0.55} L{18 * sx + radius * 0.6},'
                   f'{10 + radius * 0.55}" {line(1.6, "#ffffff")}/>'
                   f'<circle cx="{18 * sx - 1.5 * sx}" cy="{10 - radius * 0.35}" r="{radius * 0.3}" '
                   f'fill="#ff8a8e"/>' for sx in (-1, 1))


def goggles(y=-11.5):
    strap = f'<path d="M-13,{y + 1} Q0,{y - 3} 13,{y + 1}" {line(2.4, "#5b3b24")}/>'
    lenses = "".join(f'<circle cx="{4.5 * sx}" cy="{y}" r="3.6" {outlined(GOLD, 1.4)}/>'
                     f'<circle cx="{4.5 * sx}" cy="{y}" r="2.2" fill="#8fe3ff"/>'
                     f'<circle cx="{4.5 * sx + 0.8}" cy="{y - 0.8}" r="0.7" fill="#ffffff"/>' for sx in (-1, 1))
    return strap + lenses


def scarf(colour, dark):
    tail = (f'<path d="M-7,4 C-14,2 -19,-2 -24,-1 C-22,3 -24,6 -21,8 C-17,6 -13,8 -8,8 Z" '
            f'{outlined(colour, 1.4)}/><path d="M-20,1 L-17,3 M-21,5 L-17,5.5" {line(1, dark)}/>')
    wrap = f'<path d="M-10,2 Q0,7 10,2 L10.5,5.5 Q0,10.5 -10.5,5.5 Z" {outlined(colour, 1.4)}/>'
    return tail, wrap


def lance(x, top, bottom, tip_len, barbed=False):
    shaft = f'<path d="M{x},{bottom} L{x},{top}" {line(4.6)}/><path d="M{x},{bottom} L{x},{top}" ' \
            f'{line(2.4, WOOD)}/>'
    if barbed:
        tip = (f'<path d="M{x},{top - tip_len} L{x + 3.6},{top + 1} L{x + 1.4},{top} L{x + 1.4},{top + 2} '
               f'L{x - 1.4},{top + 2} L{x - 1.4},{top} L{x - 3.6},{top + 1} Z" {outlined(STEEL, 1.4)}/>')
        rope = f'<path d="M{x},{bottom - 6} C{x - 6},{bottom - 2} {x - 4},{bottom + 3} {x + 1},{bottom}" ' \
               f'{line(1.4, "#e8d6a8")}/>'
        return shaft + tip + rope
    tip = (f'<path d="M{x},{top - tip_len} L{x + 3.2},{top - 2} L{x + 1.5},{top + 1.5} L{x - 1.5},{top + 1.5} '
           f'L{x - 3.2},{top - 2} Z" {outlined(ICE_CRYSTAL, 1.4)}/>'
           f'<path d="M{x},{top - tip_len + 2} L{x},{top}" {line(0.9, "#ffffff")}/>')
    return shaft + tip


def form_pip():
    return penguin(YOUNG_SCALE, cy=29, back=PENGUIN_CHICK, chick=True)


def form_brawler():
    tail, band = headband(POWER)
    return penguin(MIDDLE_SCALE, cy=28, back_items=tail, front_items=band + gloves(4.6))


def form_lancer():
    cap = (f'<path d="M-12.5,-8 C-12,-19 12,-19 12.5,-8 Q0,-11.5 -12.5,-8 Z" {outlined(REACH, 1.6)}/>'
           f'<path d="M-3,-17.5 L0,-22 L3,-17.5" {outlined(REACH_DARK, 1.4)}/>')
    return penguin(MIDDLE_SCALE, cy=28, back_items=lance(18, -17, 15, 9), front_items=cap)


def form_dasher():
    tail, wrap = scarf(SPEED, SPEED_DARK)
    return penguin(MIDDLE_SCALE, cy=28, back_items=tail, front_items=wrap + goggles())


def form_titan():
    helmet = (f'<path d="M-13,-8 C-13,-20 13,-20 13,-8 Z" {outlined(STEEL, 1.6)}/>'
              f'<path d="M-13.5,-9.5 L13.5,-9.5 L13.5,-6.5 L-13.5,-6.5 Z" {outlined(GOLD, 1.4)}/>'
              f'<path d="M0,-18.5 L0,-10" {line(1.2, "#8a9ab0")}/>')
    horns = "".join(f'<path d="M{11 * sx},-12 C{19 * sx},-13 {22 * sx},-19 {20 * sx},-25 '
                    f'C{17 * sx},-20 {14 * sx},-18 {10 * sx},-17 Z" {outlined(IVORY, 1.5)}/>' for sx in (-1, 1))
    belt = (f'<path d="M-12.5,8 Q0,11 12.5,8 L12,12 Q0,15 -12,12 Z" {outlined(GOLD, 1.4)}/>'
            f'<rect x="-4" y="8.6" width="8" height="5.4" rx="1.2" {outlined(GOLD_DARK, 1.2)}/>')
    return penguin(GROWN_SCALE, cy=28, back_items=horns, front_items=helmet + belt + gloves(5.6), brows="angry",
                   eyes="fierce")


def form_crusher():
    tail, band = headband(POWER_DARK, tails=False)
    hammer = (f'<path d="M17,16 L17,-12" {line(5)}/><path d="M17,16 L17,-12" {line(2.8, WOOD)}/>'
              f'<rect x="9.5" y="-22" width="15" height="11" rx="2" {outlined("#7d8ca3", 1.8)}/>'
              f'<path d="M11,-19.5 L23,-19.5" {line(1.2, "#c9d5e6")}/>')
    return penguin(GROWN_SCALE, cy=28, back_items=hammer, front_items=band + gloves(4.2), brows="angry",
                   eyes="fierce")


def form_harpooner():
    cap = (f'<path d="M-11,-10 C-10,-18 10,-18 11,-10 Z" {outlined("#ffffff", 1.5)}/>'
           f'<path d="M-12.5,-11 L12.5,-11 L12.5,-7.5 L-12.5,-7.5 Z" {outlined(REACH_DARK, 1.4)}/>'
           f'<circle cx="0" cy="-16.5" r="1.8" fill="{POWER}"/>')
    collar = f'<path d="M-9,3 L0,9 L9,3 L6,8 L0,12 L-6,8 Z" {outlined(REACH, 1.2)}/>'
    return penguin(GROWN_SCALE, cy=28, back_items=lance(18.5, -16, 17, 9, barbed=True), front_items=cap + collar)


def form_sage():
    hat = (f'<path d="M-10,-12 C-6,-17 -1,-24 6,-27 C4,-22 6,-17 10,-12 Z" {outlined(REACH_DARK, 1.6)}/>'
           f'<ellipse cx="0" cy="-11.5" rx="14.5" ry="3.2" {outlined(REACH, 1.5)}/>'
           f'<polygon points="{star(-1, -17, 2.6, 1.1)}" fill="{GOLD}"/>'
           f'<polygon points="{star(4, -23, 1.7, 0.7)}" fill="{GOLD}"/>')
    staff = (f'<path d="M-19,17 L-19,-10" {line(4.4)}/><path d="M-19,17 L-19,-10" {line(2.4, "#6f7fa6")}/>'
             f'<circle cx="-19" cy="-15" r="6" fill="{ICE_CRYSTAL}" opacity="0.45"/>'
             f'<path d="M-19,-21 L-15.5,-15 L-19,-9.5 L-22.5,-15 Z" {outlined(ICE_CRYSTAL, 1.4)}/>'
             f'<path d="M-19,-19 L-19,-12" {line(0.9, "#ffffff")}/>')
    beard = f'<path d="M-5,3 Q0,13 5,3 Q0,6 -5,3 Z" fill="#e8f4ff" stroke="{OUTLINE}" stroke-width="1"/>'
    return penguin(GROWN_SCALE, cy=28, back_items=staff, front_items=beard + hat)


def form_jet():
    tail, wrap = scarf(SPEED, SPEED_DARK)
    pack = "".join(f'<path d="M{13 * sx - 3.5},{14} L{13 * sx - 2.5},{21} L{13 * sx},{25} L{13 * sx + 2.5},{21} '
                   f'L{13 * sx + 3.5},{14} Z" fill="{FLAME}"/>'
                   f'<path d="M{13 * sx - 1.6},{14} L{13 * sx},{20.5} L{13 * sx + 1.6},{14} Z" fill="{FLAME_CORE}"/>'
                   f'<rect x="{13 * sx - 4.5}" y="-8" width="9" height="22" rx="4" {outlined("#d4dce8", 1.8)}/>'
                   f'<rect x="{13 * sx - 4.5}" y="8" width="9" height="4" {outlined(POWER, 1.2)}/>'
                   for sx in (-1, 1))
    return penguin(GROWN_SCALE, cy=26, back_items=pack + tail, front_items=wrap + goggles(-12))


def form_ninja():
    tail, band = headband(SPEED_DARK)
    shuriken = (f'<polygon points="{star(-18, 9, 6.5, 2.2, points=4, rotation=0.4)}" {outlined(STEEL, 1.4)}/>'
                f'<circle cx="-18" cy="9" r="1.3" fill="{OUTLINE}"/>')
    mask = f'<path d="M-11,-7 Q0,-9.5 11,-7 L11,-2.5 Q0,-5 -11,-2.5 Z" fill="{SPEED_DARK}" opacity="0.35"/>'
    return penguin(GROWN_SCALE, cy=28, back_items=tail, front_items=mask + band + shuriken, brows="angry",
                   eyes="fierce")


def form_emperor():
    cape = f'<path d="M-11,-6 C-20,4 -22,14 -20,21 L20,21 C22,14 20,4 11,-6 Z" {outlined(CAPE, 1.8)}/>'
    crown = (f'<path d="M-8,-12 L-9,-21 L-4.5,-16 L0,-23 L4.5,-16 L9,-21 L8,-12 Z" {outlined(GOLD, 1.5)}/>'
             f'<circle cx="0" cy="-14.5" r="1.6" fill="{POWER}"/>')
    return penguin(GROWN_SCALE, cy=28, back_items=cape, front_items=crown, neck="#ffd34d")


def form_rockhopper():
    return penguin(MIDDLE_SCALE, cy=28, crest="#ffd21f", eyes="red")


# Picture number -> builder, in the order of the asset table.
FORMS = [form_pip, form_brawler, form_lancer, form_dasher, form_titan, form_crusher, form_harpooner, form_sage,
         form_jet, form_ninja, form_emperor, form_rockhopper]

BUTTON_WIDTH = 300
BUTTON_HEIGHT = 90

# button name -> (picture number offered, name, what it is good at, branch colour, dark branch colour)
BUTTONS = {
    "button01": (2, "Brawler", "POWER", "hits hard", POWER, POWER_DARK),
    "button02": (3, "Lancer", "REACH", "long attack", REACH, REACH_DARK),
    "button03": (4, "Dasher", "SPEED", "moves fast", SPEED, SPEED_DARK),
    "button11": (5, "Titan", "POWER", "huge hits", POWER, POWER_DARK),
    "button12": (6, "Crusher", "POWER", "wide smash", POWER, POWER_DARK),
    "button21": (7, "Harpooner", "REACH", "far thrust", REACH, REACH_DARK),
    "button22": (8, "Frost Sage", "REACH", "far &amp; fast", REACH, REACH_DARK),
    "button31": (9, "Jet", "SPEED", "top speed", SPEED, SPEED_DARK),
    "button32": (10, "Ninja", "SPEED", "swift blows", SPEED, SPEED_DARK),
}


def penguin_picture(number):
    return svg(50, 50, FORMS[number - 1]())


def button_picture(name):
    number, title, trait, note, colour, dark = BUTTONS[name]
    grad = (f'<linearGradient id="panel" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/>'
            f'<stop offset="1" stop-color="#cfe6f6"/></linearGradient>')
    body = (f'<rect x="5" y="5" width="290" height="80" rx="14" fill="url(#panel)" stroke="{OUTLINE}" '
            f'stroke-width="3"/>'
            f'<rect x="9" y="9" width="76" height="72" rx="11" fill="{colour}" opacity="0.22"/>'
            f'<g transform="translate(47,45) scale(1.45) translate(-25,-25)">{FORMS[number - 1]()}</g>'
            f'<path d="M94,16 L94,74" {line(2, "#9fc3dd")}/>'
            + text(106, 44, 27 if len(title) < 10 else 24, title, fill=OUTLINE, anchor="start")
            + f'<rect x="106" y="53" width="76" height="22" rx="11" fill="{colour}" stroke="{dark}" stroke-width="1.5"/>'
            + text(144, 69.5, 14, trait, fill="#ffffff", anchor="middle")
            + text(190, 69.5, 15, note, fill="#3a5478", anchor="start", weight="normal"))
    return svg(BUTTON_WIDTH, BUTTON_HEIGHT, body, grad)


def button_frame_picture():
    glow = (f'<filter id="glow" x="-10%" y="-20%" width="120%" height="140%"><feGaussianBlur stdDeviation="2.2"/>'
            f'</filter>')
    body = (f'<rect x="4" y="4" width="292" height="82" rx="15" fill="none" stroke="#fff6a0" stroke-width="7" '
            f'filter="url(#glow)"/>'
            f'<rect x="3.5" y="3.5" width="293" height="83" rx="15" fill="none" stroke="{OUTLINE}" stroke-width="2"/>'
            f'<rect x="6.5" y="6.5" width="287" height="77" rx="13" fill="none" stroke="{GOLD}" stroke-width="4"/>'
            f'<rect x="9" y="9" width="282" height="72" rx="11" fill="none" stroke="{GOLD_DARK}" stroke-width="1.2"/>'
            + "".join(f'<polygon points="{star(x, y, 7, 2.6)}" {outlined("#fff3a8", 1.2, GOLD_DARK)}/>'
                      for x, y in ((10, 10), (290, 10), (10, 80), (290, 80))))
    return svg(BUTTON_WIDTH, BUTTON_HEIGHT, body, glow)


def pictures():
    out = {f"penguin{n}": penguin_picture(n) for n in range(1, len(FORMS) + 1)}
    out.update({name: button_picture(name) for name in BUTTONS})
    out["buttonwaku"] = button_frame_picture()
    return out
