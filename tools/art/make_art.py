"""Writes the SVG source of every picture of the game into the folder given on the command line.

Each picture module returns {picture base name: SVG text}; the base name is the PNG's name under img/.
The SVG's own width and height are the picture's exact size.
"""

import os
import sys

import art_bosses
import art_enemies
import art_field
import art_screens
import art_penguins

MODULES = [art_penguins, art_enemies, art_bosses, art_field, art_screens]


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    names = set()
    for module in MODULES:
        for name, document in module.pictures().items():
            if name in names:
                raise SystemExit(f"picture {name} is made twice")
            names.add(name)
            with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as f:
                f.write(document)
    print(f"{len(names)} pictures written to {out_dir}")


if __name__ == "__main__":
    main()
