#!/usr/bin/python3
"""Draws the emoji pictures of Resource/Emoji_files from a colour emoji font.

usage: emoji_pictures.py TABLE.cpp FONT.ttf OUTDIR HEIGHT

TABLE.cpp is the emoji table's source: each row's key (UTF-16 units in hex) and picture name
are read from it, so the pictures always follow the table. The font's colour bitmap of the
emoji (a single glyph, or the ligature of a keycap or flag sequence) is scaled to HEIGHT pixels.
"""
import io
import os
import re
import sys

from fontTools.ttLib import TTFont
from PIL import Image

ROW = re.compile(r'^\s*\{"([0-9A-F ]+)",\s*"[0-9A-F ]+",\s*"([a-z]+_\d\d_\d\d\.png)"\},$')


def table_rows(path):
    with open(path, encoding='utf-8') as source:
        for line in source:
            match = ROW.match(line)
            if match:
                yield match.group(1), match.group(2)


def code_points(key):
    units = [int(unit, 16) for unit in key.split(' ')]
    points, k = [], 0
    while k < len(units):
        if 0xD800 <= units[k] < 0xDC00 and k + 1 < len(units):
            points.append(0x10000 + ((units[k] - 0xD800) << 10) + (units[k + 1] - 0xDC00))
            k += 2
        else:
            points.append(units[k])
            k += 1
    return points


def ligatures(font):
    found = {}
    for lookup in font['GSUB'].table.LookupList.Lookup:
        for table in lookup.SubTable:
            if lookup.LookupType == 7:
                table = table.ExtSubTable
            if getattr(table, 'LookupType', lookup.LookupType) != 4:
                continue
            for first, entries in table.ligatures.items():
                for entry in entries:
                    found.setdefault(tuple([first] + entry.Component), entry.LigGlyph)
    return found


def main():
    table_path, font_path, out_dir, height = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    font = TTFont(font_path)
    cmap = font.getBestCmap()
    joined = ligatures(font)
    strike = font['CBDT'].strikeData[0]
    os.makedirs(out_dir, exist_ok=True)
    missing = []
    count = 0
    for key, picture in table_rows(table_path):
        points = code_points(key)
        glyphs = [cmap.get(point) for point in points]
        glyph = None
        if None not in glyphs:
            glyph = glyphs[0] if len(glyphs) == 1 else joined.get(tuple(glyphs))
        if glyph is None and len(points) > 1 and 0xFE0F in cmap:
            # Some fonts spell keycaps with a variation selector before the combining mark.
            with_selector = [cmap.get(points[0]), cmap[0xFE0F]] + glyphs[1:]
            glyph = joined.get(tuple(with_selector))
        if glyph is None or glyph not in strike:
            missing.append(key)
            continue
        image = Image.open(io.BytesIO(strike[glyph].imageData)).convert('RGBA')
        width = max(1, round(image.width * height / image.height))
        image = image.resize((width, height), Image.LANCZOS)
        image.save(os.path.join(out_dir, picture), optimize=True)
        count += 1
    if missing or count != 467:
        sys.exit('emoji_pictures: %d pictures drawn; no glyph for %s' % (count, ', '.join(missing)))


if __name__ == '__main__':
    main()
