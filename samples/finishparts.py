#!/usr/bin/env python3
"""Writes the part bitmaps of the sample printer's composed finishing
picture, of the PLW mixed-size preview and of the N-up, booklet and poster
layout pictures, and the resource script that names them.

Every part is a solid block (24 bits) with a magenta hole in its middle, so
that a composed picture shows what lies under it, and its id in a pixel
code along its top row (bit 15 first: black 1, white 0), so that a picture
shows which parts it holds. The background tile 24257 is an 8 x 8 checker
of two greys. Usage: finishparts.py OUTPUT_FOLDER
"""
import os
import struct
import sys

MAGENTA = (255, 0, 255)

# (first id, last id, width, height): the part families and their sizes.
FAMILIES = [
    (23301, 23301, 70, 90),    # sheet, portrait
    (23302, 23302, 90, 70),    # sheet, landscape
    (23303, 23426, 48, 60),    # page images A-E
    (23427, 23470, 40, 30),    # colour overlays
    (23471, 23502, 48, 60),    # second 32-up part
    (23503, 23678, 30, 40),    # reverse sides
    (23679, 23795, 24, 24),    # colours of the reverse side
    (23796, 23803, 12, 12),    # duplex marks
    (23804, 23821, 10, 6),     # staples
    (23822, 23833, 6, 14),     # punch holes
    (23834, 23989, 40, 50),    # booklet parts
    (23990, 24021, 60, 70),    # posters
    (24022, 24025, 60, 20),    # poster strips
    (24026, 24033, 64, 72),    # crop marks
    (24034, 24039, 44, 56),    # mixed-size preview (PLW): sheets of the current size
    (24040, 24055, 24, 32),    # mixed-size preview: page pictures
    (24056, 24119, 28, 28),    # mixed-size preview: pages beside a Z-fold
    (24120, 24123, 44, 56),    # mixed-size preview: sheets of the paired size
    (24124, 24139, 20, 26),    # mixed-size preview: small pages on a big sheet
    (24140, 24155, 24, 32),    # mixed-size preview: pages of the current size
    (24156, 24156, 20, 20),    # mixed-size preview: Z-fold mark
    (24157, 24255, 32, 32),    # icons
    (26112, 26113, 44, 56),    # mixed-size preview, Z-folded: sheets
    (26114, 26177, 24, 20),    # mixed-size preview, Z-folded: pages
    (26178, 26180, 44, 56),    # mixed-size preview, Z-folded: sheets and fold mark
    (26181, 26212, 48, 60),    # page images of 9-up
    (26213, 26220, 40, 30),    # colour overlays of 9-up
    (26221, 26252, 30, 40),    # reverse sides of 9-up
    (26253, 26276, 24, 24),    # colours of the reverse side of 9-up
    (14000, 14167, 48, 36),    # layout pictures: booklet with N-up
    (21000, 21079, 48, 36),    # layout pictures: posters
    (40028, 40285, 48, 36),    # layout pictures: booklets and the two folds
    (40300, 40723, 48, 36),    # layout pictures: N-up
]
PATTERN_ID = 24257


def body_colour(part_id):
    # Distinct, never magenta, never black or white.
    r = 40 + (part_id * 37) % 180
    g = 40 + (part_id * 91) % 180
    b = 40 + (part_id * 53) % 180
    return (r, g, b)


def bmp_bytes(width, height, pixel):
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - width * 3)
        rows.append(bytes(row))
    image = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(image), 0, 0, 14 + len(header))
    return file_header + header + image


def part_pixel(part_id, width, height):
    body = body_colour(part_id)

    def pixel(x, y):
        if y == 0 and x < 16:
            return (0, 0, 0) if (part_id >> (15 - x)) & 1 else (255, 255, 255)
        if width // 3 <= x < width - width // 3 and height // 3 <= y < height - height // 3:
            return MAGENTA
        return body

    return pixel


def pattern_pixel(x, y):
    return (192, 192, 192) if (x // 2 + y // 2) % 2 == 0 else (128, 128, 128)


def write_bitmaps(folder, prefix, script_name, comment, pictures):
    """Writes each (id, bitmap bytes) of `pictures` as PREFIX_ID.bmp into
    `folder` (an (id, icon bytes, "ICON") as PREFIX_ID.ico), then the
    resource script `script_name` naming them."""
    os.makedirs(folder, exist_ok=True)
    lines = ["// %s\n" % comment]
    for picture in pictures:
        picture_id, data = picture[0], picture[1]
        kind = picture[2] if len(picture) > 2 else "BITMAP"
        name = os.path.join(folder, "%s_%d.%s" % (prefix, picture_id, "ico" if kind == "ICON" else "bmp"))
        with open(name, "wb") as out:
            out.write(data)
        lines.append('%d %s "%s"\n' % (picture_id, kind, name))
    script = os.path.join(folder, script_name)
    with open(script + ".tmp", "w") as out:
        out.writelines(lines)
    os.replace(script + ".tmp", script)


def parts():
    for first, last, width, height in FAMILIES:
        for part_id in range(first, last + 1):
            yield part_id, bmp_bytes(width, height, part_pixel(part_id, width, height))
    yield PATTERN_ID, bmp_bytes(8, 8, pattern_pixel)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: finishparts.py OUTPUT_FOLDER\n")
        return 2
    write_bitmaps(os.path.abspath(sys.argv[1]), "part", "finishparts.rc",
                  "Generated by samples/finishparts.py: the parts of the finishing picture.", parts())
    return 0


if __name__ == "__main__":
    sys.exit(main())
