"""Gives a font file a family name of its own: name_font_family.py INPUT OUTPUT FAMILY.

An embedded font that shares its family name with an installed one is not the one a QFont of
that name gets: the font database may pick the installed file instead."""

import sys

from fontTools.ttLib import TTFont

FAMILY_NAME, FULL_NAME, POSTSCRIPT_NAME = 1, 4, 6
TYPOGRAPHIC_NAMES = (16, 17)


def main(source, target, family):
    font = TTFont(source)
    names = font["name"]
    # Every record of the old name goes, on every platform; the new one is written once.
    for name_id in (FAMILY_NAME, FULL_NAME, POSTSCRIPT_NAME, *TYPOGRAPHIC_NAMES):
        names.removeNames(nameID=name_id)
    names.setName(family, FAMILY_NAME, 3, 1, 0x409)
    names.setName(family, FULL_NAME, 3, 1, 0x409)
    names.setName(family.replace(" ", "") + "-Regular", POSTSCRIPT_NAME, 3, 1, 0x409)
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: name_font_family.py INPUT OUTPUT FAMILY")
    main(*sys.argv[1:])
