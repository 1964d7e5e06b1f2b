#!/usr/bin/env python3
"""Writes the pictures of the sample printer's About, mixed-size and
image-quality dialogs and the resource script that names them.

The About logo 26307 is a wide banner (wider than the dialog, so that the
dialog grows to it). The mixed-size previews 55800-56569 are small blocks,
each with its id in a pixel code along its top row (bit 15 first: black 1,
white 0), so that a picture shows which preview was chosen.
The image-type previews 59026-59055 and 59063-59080 are coded the same way.
The adjustment samples 59056 (colours-used 256) and 59057 (colours-used 0)
are 256-colour pictures whose palette is divided into the photo (entries
2-97), text (98-113) and graphics (114-127) areas; 59058-59060 are the
lightness, contrast and saturation scales. The image-type icons are 22142
(the standard one) and 22143-22146; 22149, which the sample names for one
image type, is left out on purpose.
Usage: dialogpictures.py OUTPUT_FOLDER
"""
import os
import struct
import sys

from finishparts import bmp_bytes, body_colour, write_bitmaps

LOGO_ID = 26307
LOGO_SIZE = (420, 64)
MIX_FIRST = 55800
MIX_LAST = 56569
MIX_SIZE = (24, 6)
PREVIEW_IDS = list(range(59026, 59056)) + list(range(59063, 59081))
PREVIEW_SIZE = (48, 36)
SAMPLE_IDS = (59056, 59057)
SAMPLE_SIZE = (64, 48)
SCALE_IDS = (59058, 59059, 59060)
SCALE_SIZE = (100, 8)
ICON_IDS = (22142, 22143, 22144, 22145, 22146)
ICON_SIDE = 32


def coded_pixel(picture_id):
    body = body_colour(picture_id)

    def pixel(x, y):
        if y == 0 and x < 16:
            return (0, 0, 0) if (picture_id >> (15 - x)) & 1 else (255, 255, 255)
        return body

    return pixel


def logo_pixel(x, y):
    # A blue band with a lighter stripe along its lower third.
    return (40, 70, 160) if y < LOGO_SIZE[1] * 2 // 3 else (90, 130, 210)


def sample_palette():
    """The 256 entries (red, green, blue) of the adjustment sample: white,
    black, then a photo ramp, text colours and graphics colours; the rest
    black."""
    palette = [(255, 255, 255), (0, 0, 0)]
    for i in range(96):  # photo: warm to cool
        palette.append((60 + i * 2, 90 + (i * 3) % 120, 200 - i * 2))
    for i in range(16):  # text: dark shades
        palette.append((20 + i * 4, 20 + i * 2, 60 + i * 5))
    for i in range(14):  # graphics: bright blocks
        palette.append((200 - i * 10, 40 + i * 12, 80 + i * 9))
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette


def sample_index(x, y):
    width, height = SAMPLE_SIZE
    if x == 0 or y == 0 or x == width - 1 or y == height - 1:
        return 1
    if x < width // 2:  # photo area
        return 2 + (x * 48 // (width // 2)) + (y * 48 // height)
    if y < height // 2:  # text lines on white
        return 98 + (x % 16) if y % 4 == 1 else 0
    return 114 + ((x - width // 2) // 3) % 14  # graphics bars


def bmp8_bytes(width, height, palette, index, colours_used):
    row_size = (width + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytes(index(x, y) for x in range(width))
        rows.append(row + b"\0" * (row_size - width))
    image = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(image), 2835, 2835, colours_used, 0)
    offset = 14 + len(header) + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    return file_header + header + table + image


def scale_pixel(picture_id):
    def pixel(x, y):
        level = x * 255 // (SCALE_SIZE[0] - 1)
        if picture_id == 59058:
            return (level, level, level)
        if picture_id == 59059:
            return (128 + (level - 128) * y // SCALE_SIZE[1],) * 3
        return (level, 128, 255 - level)

    return pixel


def icon_bytes(icon_id):
    """One 32 x 32 icon image of 32 bits with its mask: a coloured square
    with the id in a pixel code along its top row."""
    side = ICON_SIDE
    body = body_colour(icon_id)
    pixels = bytearray()
    for y in range(side - 1, -1, -1):  # bottom-up
        for x in range(side):
            if y == 0 and x < 16:
                r, g, b = (0, 0, 0) if (icon_id >> (15 - x)) & 1 else (255, 255, 255)
            else:
                r, g, b = body
            pixels += bytes((b, g, r, 255))
    mask = b"\0" * (side * 4)  # 32 bits a row, all opaque
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), 22)
    return directory + image


def pictures():
    yield LOGO_ID, bmp_bytes(LOGO_SIZE[0], LOGO_SIZE[1], logo_pixel)
    for picture_id in range(MIX_FIRST, MIX_LAST + 1):
        yield picture_id, bmp_bytes(MIX_SIZE[0], MIX_SIZE[1], coded_pixel(picture_id))
    for picture_id in PREVIEW_IDS:
        yield picture_id, bmp_bytes(PREVIEW_SIZE[0], PREVIEW_SIZE[1], coded_pixel(picture_id))
    palette = sample_palette()
    for picture_id, colours_used in zip(SAMPLE_IDS, (256, 0)):
        yield picture_id, bmp8_bytes(SAMPLE_SIZE[0], SAMPLE_SIZE[1], palette, sample_index, colours_used)
    for picture_id in SCALE_IDS:
        yield picture_id, bmp_bytes(SCALE_SIZE[0], SCALE_SIZE[1], scale_pixel(picture_id))
    for icon_id in ICON_IDS:
        yield icon_id, icon_bytes(icon_id), "ICON"


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: dialogpictures.py OUTPUT_FOLDER\n")
        return 2
    write_bitmaps(os.path.abspath(sys.argv[1]), "picture", "dialogpictures.rc",
                  "Generated by samples/dialogpictures.py: the About logo, the mixed-size previews and the image-quality pictures.", pictures())
    return 0


if __name__ == "__main__":
    sys.exit(main())
