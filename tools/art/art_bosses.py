"""The three sea bosses, 160 x 96: the boss's 128 x 64 box with 16 px around it.

The killer whale is drawn 8 px higher than the others, so its box sits at y 24..88 of its picture and its tall
dorsal fin uses the room above. Each boss faces left and has two swimming poses; the hit picture is a pose in
flash colours with squeezed eyes. The whale's hit picture is its spouting pose, its most striking one.
"""

from art_common import OUTLINE, line, outlined, star, svg

WIDTH = 160
HEIGHT = 96
BOSS_STROKE = 2.8

QUEEN = {"body": "#ff6f91", "belly": "#ffc2d1", "fin": "#b58cff", "fin_light": "#e0ccff", "scale": "#ff9ab3",
         "lips": "#e0244d", "crown": "#ffc928", "gem": "#2ec4ff"}
QUEEN_FLASH = {"body": "#fff1f4", "belly": "#ffffff", "fin": "#ffd6e0", "fin_light": "#ffffff", "scale": "#ffc9d6",
               "lips": "#ff4f6f", "crown": "#fff3b0", "gem": "#ffffff"}
ORCA = {"body": "#1f2740", "white": "#f4f8ff", "saddle": "#8590aa", "mouth": "#d8436a"}
ORCA_FLASH = {"body": "#ff8f8f", "white": "#ffffff", "saddle": "#ffd0d0", "mouth": "#b8002e"}
WHALE = {"body": "#3d72c4", "light": "#9cc6f0", "groove": "#6f9ddc", "spout": "#dff6ff", "mouth": "#22345e"}


def boss_outline(fill, width=BOSS_STROKE):
    return outlined(fill, width)


def eye(x, y, r, hurt):
    if hurt:
        return (f'<path d="M{x - r},{y - r * 0.8} L{x + r * 0.8},{y} L{x - r},{y + r * 0.8}" '
                f'{line(BOSS_STROKE)}/>')
    return (f'<circle cx="{x}" cy="{y}" r="{r}" {boss_outline("#ffffff", 2)}/>'
            f'<circle cx="{x - r * 0.3}" cy="{y + r * 0.1}" r="{r * 0.55}" fill="{OUTLINE}"/>'
            f'<circle cx="{x - r * 0.5}" cy="{y - r * 0.25}" r="{r * 0.2}" fill="#ffffff"/>')


def hit_sparks(points):
    return "".join(f'<polygon points="{star(x, y, 7, 2.5, points=4)}" {outlined("#fff7a0", 1.4)}/>'
                   for x, y in points)


def queen_fish(pose, hurt=False):
    c = QUEEN_FLASH if hurt else QUEEN
    tail_tip = -10 if pose == 0 else 10
    fin_sweep = 0 if pose == 0 else 8
    parts = [
        # Tail fan.
        f'<path d="M126,48 C138,{36 + tail_tip} 146,{18 + tail_tip} 156,{14 + tail_tip} '
        f'C150,{34 + tail_tip / 2} 150,{62 + tail_tip / 2} 156,{82 + tail_tip} '
        f'C146,{78 + tail_tip} 138,{60 + tail_tip} 126,52 Z" {boss_outline(c["fin"])}/>',
        f'<path d="M132,48 L150,{24 + tail_tip} M132,50 L150,{48 + tail_tip / 2} M132,52 L150,{72 + tail_tip}" '
        f'{line(1.6, c["fin_light"])}/>',
        # Dorsal frill.
        f'<path d="M58,24 C66,8 84,{4 + fin_sweep} 104,{8 + fin_sweep} C114,10 122,16 126,30 Z" '
        f'{boss_outline(c["fin"])}/>',
        f'<path d="M70,20 L74,12 M84,19 L88,{9 + fin_sweep} M98,22 L104,{12 + fin_sweep}" '
        f'{line(1.6, c["fin_light"])}/>',
        # Lower fin.
        f'<path d="M84,74 C88,86 100,90 110,88 C106,82 104,78 104,72 Z" {boss_outline(c["fin"])}/>',
        # Body.
        f'<path d="M20,50 C20,26 52,18 80,20 C106,22 126,34 130,50 C126,66 106,78 80,80 C52,82 20,74 20,50 Z" '
        f'{boss_outline(c["body"])}/>',
        f'<path d="M26,58 C40,74 70,78 96,74 C112,71 122,64 127,54 C110,62 80,66 26,58 Z" fill="{c["belly"]}"/>',
    ]
    scales = []
    for row, y in enumerate((36, 48, 60)):
        for k in range(5):
            x = 72 + k * 11 + (row % 2) * 5
            scales.append(f'M{x},{y} q5,6 10,0')
    parts.append(f'<path d="{" ".join(scales)}" {line(1.8, c["scale"])}/>')
    # Gill, pectoral fin, face.
    parts.append(f'<path d="M60,30 Q52,50 60,70" {line(2.2, c["scale"])}/>')
    parts.append(f'<path d="M66,54 C76,{52 + fin_sweep} 86,{58 + fin_sweep} 92,{68 + fin_sweep} '
                 f'C80,{68 + fin_sweep} 72,64 66,58 Z" {boss_outline(c["fin"], 2.2)}/>')
    parts.append(eye(40, 42, 8, hurt))
    if not hurt:
        parts.append(f'<path d="M33,32 L30,27 M38,31 L37,25 M44,32 L45,26" {line(2)}/>')
    parts.append(f'<path d="M20,54 Q25,49 30,53 Q25,60 20,56 Z" {boss_outline(c["lips"], 2)}/>')
    # Crown.
    parts.append(f'<path d="M30,26 L26,6 L36,16 L42,2 L48,15 L58,5 L54,26 Z" {boss_outline(c["crown"])}/>')
    parts.append(f'<circle cx="42" cy="19" r="3" {outlined(c["gem"], 1.4)}/>')
    if hurt:
        parts.append(hit_sparks(((14, 30), (70, 46), (118, 70))))
    return svg(WIDTH, HEIGHT, "".join(parts))


def killer_whale(pose, hurt=False):
    c = ORCA_FLASH if hurt else ORCA
    fluke = -12 if pose == 0 else 10
    jaw = 0 if pose == 0 else 6
    parts = [
        # Flukes.
        f'<path d="M132,58 C140,{50 + fluke} 148,{38 + fluke} 157,{36 + fluke} C153,{48 + fluke / 2} '
        f'153,{68 + fluke / 2} 157,{82 + fluke} C148,{80 + fluke} 140,{70 + fluke} 132,62 Z" '
        f'{boss_outline(c["body"])}/>',
        # Dorsal fin.
        f'<path d="M74,40 C82,28 86,14 90,2 C98,14 104,28 108,42 Z" {boss_outline(c["body"])}/>',
        # Lower jaw, opening in the second pose.
        f'<path d="M18,66 C26,{74 + jaw} 44,{80 + jaw} 62,78 L62,70 C46,70 30,68 18,66 Z" '
        f'{boss_outline(c["white"])}/>',
        # Body.
        f'<path d="M16,62 C14,44 34,34 62,34 C96,34 124,44 136,60 C124,74 100,84 70,84 C48,84 28,{76 - jaw} 16,62 Z" '
        f'{boss_outline(c["body"])}/>',
        f'<path d="M24,68 C40,{76 - jaw} 60,82 84,82 C98,82 112,78 122,72 C106,78 90,78 78,72 C66,68 44,70 24,68 Z" '
        f'fill="{c["white"]}"/>',
        # Saddle and eye patch.
        f'<path d="M86,40 C96,38 106,42 112,48 C102,48 94,46 86,40 Z" fill="{c["saddle"]}"/>',
        f'<ellipse cx="46" cy="50" rx="10" ry="5" transform="rotate(-12 46 50)" fill="{c["white"]}"/>',
        # Flipper.
        f'<path d="M56,70 C60,{82 + jaw / 2} 70,{92 - jaw / 2} 80,92 C78,84 74,76 68,70 Z" {boss_outline(c["body"], 2.4)}/>',
        f'<path d="M18,64 C28,68 44,70 60,70" {line(2)}/>',
    ]
    if jaw:
        parts.append(f'<path d="M24,67 L26,71 L29,68 L31,72 L34,69 L36,73 L39,70 L41,74 L44,70" '
                     f'{outlined("#ffffff", 1.2)}/>')
        parts.append(f'<path d="M22,66 C30,70 44,72 58,71 C46,75 32,74 22,66 Z" fill="{c["mouth"]}"/>')
    if hurt:
        parts.append(f'<path d="M34,47 L42,51 L34,55" {line(BOSS_STROKE, OUTLINE)}/>')
        parts.append(hit_sparks(((20, 40), (96, 58), (130, 30))))
    else:
        parts.append(f'<circle cx="36" cy="54" r="3.4" fill="{OUTLINE}"/>'
                     f'<circle cx="35" cy="53" r="1.1" fill="#ffffff"/>'
                     f'<path d="M29,47 L41,50" {line(2.4)}/>')
    return svg(WIDTH, HEIGHT, "".join(parts))


def whale(pose):
    """Poses 0 and 1 swim with the flukes up and down; pose 2 spouts with an open, angry mouth."""
    c = WHALE
    fluke = {0: -14, 1: 12, 2: -4}[pose]
    spouting = pose == 2
    parts = []
    if spouting:
        parts.append(f'<path d="M50,26 C46,16 36,12 26,14 C34,8 44,6 50,12 C50,4 54,0 60,2 C56,6 56,12 56,18 '
                     f'C62,10 72,8 80,12 C70,14 62,18 58,26 Z" {boss_outline(c["spout"], 2.2)}/>')
        parts.append("".join(f'<circle cx="{x}" cy="{y}" r="{r}" {outlined(c["spout"], 1.4)}/>'
                             for x, y, r in ((22, 20, 3), (84, 18, 3), (30, 4, 2.2), (76, 4, 2.4))))
    parts += [
        f'<path d="M130,52 C138,{44 + fluke} 146,{30 + fluke} 157,{28 + fluke} C152,{44 + fluke / 2} '
        f'152,{62 + fluke / 2} 157,{78 + fluke} C146,{76 + fluke} 138,{62 + fluke} 130,56 Z" '
        f'{boss_outline(c["body"])}/>',
        f'<path d="M12,44 C12,28 30,22 60,22 C96,22 122,36 134,54 C120,70 96,80 62,80 C34,80 12,72 12,56 Z" '
        f'{boss_outline(c["body"])}/>',
        f'<path d="M14,58 C20,72 40,78 62,78 C84,78 100,74 112,68 C90,70 60,70 14,58 Z" fill="{c["light"]}"/>',
        f'<path d="M20,64 C40,70 60,72 86,72 M22,69 C40,74 58,76 80,76" {line(1.6, c["groove"])}/>',
        f'<path d="M30,30 C40,26 50,26 58,28" {line(2.2, c["light"])}/>',
        f'<path d="M64,66 C68,{78 + fluke / 4} 78,{86 + fluke / 4} 90,86 C86,78 82,72 76,66 Z" '
        f'{boss_outline(c["body"], 2.4)}/>',
        f'<ellipse cx="54" cy="26" rx="4" ry="1.6" fill="{c["mouth"]}"/>',
    ]
    if spouting:
        parts.append(f'<path d="M12,54 C24,58 38,60 52,58 L50,70 C36,72 22,68 13,62 Z" {boss_outline(c["mouth"], 2.4)}/>')
        parts.append(f'<path d="M18,57 L18,63 M24,58 L24,66 M30,59 L30,67 M36,59 L36,68 M42,59 L42,68" '
                     f'{line(1.4, "#e8d9b0")}/>')
        parts.append(f'<circle cx="44" cy="46" r="3.6" fill="{OUTLINE}"/>'
                     f'<path d="M36,38 L50,42" {line(3)}/>')
    else:
        parts.append(f'<path d="M13,56 C26,60 40,62 54,60" {line(2.4)}/>')
        parts.append(f'<circle cx="44" cy="47" r="3.2" fill="{OUTLINE}"/>'
                     f'<circle cx="43" cy="46" r="1.1" fill="#ffffff"/>')
    return svg(WIDTH, HEIGHT, "".join(parts))


def pictures():
    return {
        "Boss_queenFish1": queen_fish(0),
        "Boss_queenFish2": queen_fish(1),
        "Boss_queenFish3": queen_fish(0, hurt=True),
        "Boss_killerWhale_1": killer_whale(0),
        "Boss_killerWhale_2": killer_whale(1),
        "Boss_killerWhale_3": killer_whale(0, hurt=True),
        "Boss_whale2": whale(0),
        "Boss_whale3": whale(1),
        "Boss_whale4": whale(2),
    }
