#!/usr/bin/python3
"""Draws the SMS page's attachment icons: audio, map, picture and video, 48 pixels square.

usage: sms_pictures.py OUTDIR
"""
import os
import sys

from PIL import Image, ImageDraw

SCALE = 4  # drawn larger, then reduced, for smooth edges


def icon(draw_picture):
    size = 48
    big = Image.new('RGBA', (size * SCALE, size * SCALE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    draw.rounded_rectangle((0, 0, size * SCALE - 1, size * SCALE - 1), radius=9 * SCALE,
                           fill=(236, 240, 245, 255), outline=(160, 170, 185, 255), width=SCALE)
    draw_picture(draw, lambda *v: tuple(x * SCALE for x in v))
    return big.resize((size, size), Image.LANCZOS)


def audio(draw, s):
    ink = (60, 120, 200, 255)
    draw.rounded_rectangle(s(19, 9, 29, 29), radius=5 * SCALE, fill=ink)
    draw.arc(s(14, 16, 34, 34), 0, 180, fill=ink, width=3 * SCALE)
    draw.line(s(24, 34, 24, 39), fill=ink, width=3 * SCALE)
    draw.line(s(17, 39, 31, 39), fill=ink, width=3 * SCALE)


def location(draw, s):
    draw.polygon([s(8, 14), s(19, 9), s(29, 14), s(40, 9), s(40, 36), s(29, 41), s(19, 36),
                  s(8, 41)], fill=(200, 230, 190, 255), outline=(120, 160, 110, 255))
    pin = (220, 60, 50, 255)
    draw.ellipse(s(17, 9, 31, 23), fill=pin)
    draw.polygon([s(18, 19), s(30, 19), s(24, 32)], fill=pin)
    draw.ellipse(s(21, 13, 27, 19), fill=(255, 255, 255, 255))


def picture(draw, s):
    draw.rectangle(s(8, 11, 40, 37), fill=(170, 210, 240, 255), outline=(90, 110, 140, 255),
                   width=2 * SCALE)
    draw.polygon([s(10, 35), s(20, 22), s(27, 30), s(31, 26), s(38, 35)], fill=(70, 150, 80, 255))
    draw.ellipse(s(29, 14, 35, 20), fill=(250, 200, 60, 255))


def video(draw, s):
    draw.rounded_rectangle(s(7, 14, 32, 34), radius=3 * SCALE, fill=(70, 80, 100, 255))
    draw.polygon([s(32, 21), s(41, 15), s(41, 33), s(32, 27)], fill=(70, 80, 100, 255))
    draw.polygon([s(16, 19), s(25, 24), s(16, 29)], fill=(255, 255, 255, 255))


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name, draw_picture in (('sms_audio.png', audio), ('sms_map.png', location),
                               ('sms_image.png', picture), ('sms_video.png', video)):
        icon(draw_picture).save(os.path.join(out_dir, name))


if __name__ == '__main__':
    main()
