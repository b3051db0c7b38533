"""The game's icon: the young penguin's head on a disc of ice, for menus, docks and the package.

Drawn on a 64-unit square with outlines thicker than the sprites' so that the eyes, the white face and the beak
still read when the icon is shown at 32 pixels. Usage: art_icon.py <output SVG file>.
"""

import sys

from art_common import (BEAK, BELLY, BLUSH, ICE, ICE_LIGHT, OUTLINE, PENGUIN_BACK, WATER_DEEP, outlined, svg)

SIZE = 64
ICON_STROKE = 2.6


def icon():
    # The ice disc, lit from the top left, keeps the dark head apart from a dark panel.
    defs = ('<radialGradient id="ice" cx="0.35" cy="0.3" r="0.8">'
            f'<stop offset="0" stop-color="{ICE_LIGHT}"/><stop offset="1" stop-color="{ICE}"/></radialGradient>')
    body = [
        f'<circle cx="32" cy="32" r="29.5" fill="url(#ice)" stroke="{WATER_DEEP}" stroke-width="{ICON_STROKE}"/>',
        # Head and the tuft of a young penguin.
        f'<path d="M27,15 C25,8 29,4 31,9 C32,3 38,3 37,9 C40,7 42,11 38,15 Z" {outlined(PENGUIN_BACK, ICON_STROKE)}/>',
        f'<ellipse cx="32" cy="35" rx="24" ry="21.5" {outlined(PENGUIN_BACK, ICON_STROKE)}/>',
        # The white face: one lobe round each eye, meeting under the beak.
        f'<path d="M32,25 C36,17 49,18 49.5,30 C50,42 42,51 32,52 C22,51 14,42 14.5,30 C15,18 28,17 32,25 Z" '
        f'fill="{BELLY}"/>',
    ]
    for side in (-1, 1):
        x = 32 + 8 * side
        body.append(f'<ellipse cx="{x}" cy="32" rx="3.8" ry="4.8" fill="{OUTLINE}"/>')
        body.append(f'<circle cx="{x + 1.3}" cy="30.2" r="1.5" fill="#ffffff"/>')
        body.append(f'<circle cx="{32 + 13.5 * side}" cy="40" r="3" fill="{BLUSH}" opacity="0.8"/>')
    body.append(f'<path d="M26.5,38.5 Q32,36 37.5,38.5 L32,46 Z" {outlined(BEAK, 2)}/>')
    return svg(SIZE, SIZE, "".join(body), defs)


def main():
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(icon())


if __name__ == "__main__":
    main()
