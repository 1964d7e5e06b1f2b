#!/usr/bin/env python3
"""Writes the pictures of the sample printer's About, mixed-size and
image-quality dialogs and the resource script that names them.

The About logo 26307 is a wide banner (wider than the dialog, so that the
dialog grows to it). The mixed-size previews 55800-56569 fill the preview
area of the mixed-size dialog (180 x 126, 16 colours): the sheet of the
current size beside the sheet of the paired size, each upright or lying as
its orientation says, the paired big sheet Z-folded to the small size when
the Z-fold is on, the staples and punch holes along the binding edge, the
print turned where the image is rotated; 56568 and 56569 show one sheet
upright and lying, in 24 bits, as the composed preview of a PLW printer
takes its parts too. The image-type previews 59026-59055 and 59063-59080 show
a small scene (a photo, lines of text, a chart) in a colour of their own;
the black-and-white ones 59029-59031 show it in greys.
The adjustment samples 59056 (colours-used 256) and 59057 (colours-used 0)
are 256-colour pictures whose palette is divided into the photo (entries
2-97), text (98-113) and graphics (114-127) areas; 59058-59060 are the
lightness, contrast and saturation scales. The image-type icons are 22142
(the standard one) and 22143-22146; 22149, which the sample names for one
image type, is left out on purpose. The favorites' icons, drawn in the
favorite lists' rows at the small icon size, are 16 x 16: 20642 a user's
favorite (a printed sheet with a star), 5301 the two-sided preset (a sheet
printed on both sides, the back behind it) and 5401 the stapled preset (a
printed sheet with a staple across its top left corner).
The finishing pictures are drawn at the size of the box they sit in: the
staple pictures (5403 off, 5401 one staple, 5402 two) show a set of sheets
upright and lying, stapled where the staples go on each (loose sheets when
off); the punch pictures (5407 off, 5404-5406 two to four holes) a sheet
upright and lying with its holes along the binding edge. The special-pages
pictures show what each adds beside the job's pages: 5901 a front and a
back cover in colour around them, 5902 a blank coloured sheet inserted
between them, 5903 one page printed on other paper among them; 5911-5913
the exception pages' printing: one side, two sides turned on the long edge,
two sides turned on the short edge (the back's print upside down).
The special-pages pictures 5901-5903 and the print-position pictures have
256 colours, the print's ink in the colour-table entries 2 to 127 and the
rest (the paper and its colour, the arrows of the shift) in the others, so
that the sheet greys the print alone while the job prints in black and
white.
Usage: dialogpictures.py OUTPUT_FOLDER
"""
import contextlib
import math
import os
import struct
import sys

from finishparts import (ACCENTS, EDGE, HOLE, INK, MAGENTA, PAPER, SHADE, STEEL, TEXT, Canvas, bmp8_bytes, bmp_bytes,
                         body_colour, printed, sheet, write_bitmaps)

LOGO_ID = 26307
LOGO_SIZE = (420, 64)
MIX_FIRST = 55800
MIX_LAST = 56569
MIX_SIZE = (180, 126)
PREVIEW_IDS = list(range(59026, 59056)) + list(range(59063, 59081))
PREVIEW_SIZE = (48, 36)
MONOCHROME_PREVIEW_IDS = (59029, 59030, 59031)
SAMPLE_IDS = (59056, 59057)
SAMPLE_SIZE = (64, 48)
SCALE_IDS = (59058, 59059, 59060)
SCALE_SIZE = (100, 8)
ICON_IDS = (22142, 22143, 22144, 22145, 22146)
ICON_SIDE = 32
USER_FAVORITE_ICON = 20642
TWO_SIDED_ICON = 5301
STAPLED_ICON = 5401
FAVORITE_ICON_SIDE = 16
STAR = (230, 170, 0)


# The 16 colours of the mixed-size previews.
MIX_PALETTE = [MAGENTA, PAPER, EDGE, SHADE, TEXT, ACCENTS[0], ACCENTS[1], STEEL, HOLE, INK] + [(0, 0, 0)] * 6
MIX_SMALL = (46, 66)
MIX_BIG = (66, 94)
# Where the Z-fold picture's orientation code q stands in the id, for a
# small and a big current paper (staple, punch off, Z-fold on).
MIX_Z_ORDER = {0: (0, 2, 5, 7, 1, 3, 4, 6), 1: (1, 3, 4, 6, 0, 2, 5, 7)}


def mix_settings(picture_id):
    """(staple, punch, big, rotation, zfold, right bind, other lying,
    lying) of a mixed-size preview id."""
    offset = picture_id - MIX_FIRST
    staple, punch = divmod(offset // 128, 2)
    rest = offset % 128
    big, rest = divmod(rest, 64)
    rotation, rest = divmod(rest, 16)
    zfold, q = divmod(rest, 8)
    if staple == 0 and punch == 0 and zfold:
        q = MIX_Z_ORDER[big][q]
    return staple, punch, big, rotation, zfold, q & 1, (q >> 1) & 1, (q >> 2) & 1


def mix_sheet(c, x0, y0, size, lying, turned, accent, staple, punch, right, zfold=False):
    """One sheet of the preview at (x0, y0): its print, the staples and
    holes on the binding edge, a Z-folded sheet's zigzag edge opposite
    them."""
    w, h = (size[1], size[0]) if lying else size
    sheet(c, x0, y0, x0 + w, y0 + h)
    printed(c, x0 + 3, y0 + 3, x0 + w - 3, y0 + h - 3, accent, turned=turned)
    edge = x0 + w - 5 if right else x0 + 4
    if zfold:
        c.zigzag(x0 + 1 if right else x0 + w - 7, y0 + 2, x0 + 6 if right else x0 + w - 2, y0 + h - 3, INK, teeth=4)
    if staple == 1:
        c.line(edge - 2, y0 + 3, edge + 3 if not right else edge - 7, y0 + 8, STEEL)
        c.line(edge - 1, y0 + 3, edge + 4 if not right else edge - 6, y0 + 8, STEEL)
    elif staple == 2:
        for y in (y0 + h // 4, y0 + h - h // 4):
            c.rect(edge - 1, y - 4, edge + 1, y + 4, STEEL)
    if punch:
        for y in (y0 + h // 2 - 8, y0 + h // 2 + 8):
            c.disc(edge + (-4 if right else 4), y, 2, HOLE)


def mix_preview(picture_id):
    c = Canvas(*MIX_SIZE)
    if picture_id >= MIX_FIRST + 768:  # the orientation pictures: one sheet
        lying = picture_id == MIX_FIRST + 769
        w, h = (MIX_BIG[1], MIX_BIG[0]) if lying else MIX_BIG
        mix_sheet(c, (MIX_SIZE[0] - w) // 2, (MIX_SIZE[1] - h) // 2, MIX_BIG, lying, False, ACCENTS[0], 0, 0, False)
        return c
    staple, punch, big, rotation, zfold, right, other_lying, lying = mix_settings(picture_id)
    # Rotation: 1 turns the lying sheets' print, 2 the upright ones', 3 all.
    def turned(is_lying):
        return rotation == 3 or (rotation == 1 and is_lying) or (rotation == 2 and not is_lying)
    current, other = (MIX_BIG, MIX_SMALL) if big else (MIX_SMALL, MIX_BIG)
    folded = zfold and other == MIX_BIG
    shown_other = MIX_SMALL if folded else other
    cw, ch = (current[1], current[0]) if lying else current
    ow, oh = (shown_other[1], shown_other[0]) if other_lying else shown_other
    gap = 10
    left = (MIX_SIZE[0] - cw - ow - gap) // 2
    mix_sheet(c, left, (MIX_SIZE[1] - ch) // 2, current, bool(lying), turned(lying), ACCENTS[0], staple, punch, bool(right))
    mix_sheet(c, left + cw + gap, (MIX_SIZE[1] - oh) // 2, shown_other, bool(other_lying), turned(other_lying), ACCENTS[1],
              staple, punch, bool(right), zfold=folded)
    return c


def bmp4_bytes(canvas, palette):
    """A 16-colour bitmap of a canvas whose colours are all in the palette."""
    width, height = canvas.width, canvas.height
    index = {colour: i for i, colour in enumerate(palette)}
    row_size = ((width * 4 + 31) // 32) * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = [index[colour] for colour in canvas.rows[y]] + [0]
        packed = bytes((row[x] << 4) | row[x + 1] for x in range(0, width, 2))
        rows.append(packed + b"\0" * (row_size - len(packed)))
    image = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(image), 2835, 2835, 16, 0)
    offset = 14 + len(header) + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    return file_header + header + table + image


def scene(c, x0, y0, x1, y1, accent):
    """An image type's scene: a photo (sun over a hill), lines of text and
    a bar chart in the type's colour."""
    sheet(c, x0, y0, x1, y1)
    mid = (x0 + x1) // 2
    c.rect(x0 + 3, y0 + 3, mid - 1, y1 - 12, (170, 210, 240))
    c.rect(x0 + 3, (y0 + y1) // 2 - 2, mid - 1, y1 - 12, (90, 160, 80))
    c.disc(mid - 7, y0 + 8, 3, (250, 200, 40))
    for y in range(y0 + 4, y1 - 13, 3):
        c.rect(mid + 2, y, x1 - 4, y + 1, (150, 150, 150))
    for i, height in enumerate((4, 7, 5, 9, 6)):
        c.rect(x0 + 4 + i * 6, y1 - 4 - height, x0 + 8 + i * 6, y1 - 4, accent)


def preview(picture_id):
    c = Canvas(*PREVIEW_SIZE)
    scene(c, 1, 1, PREVIEW_SIZE[0] - 3, PREVIEW_SIZE[1] - 3, body_colour(picture_id))
    if picture_id in MONOCHROME_PREVIEW_IDS:  # printed in black and white: each colour its grey
        for row in c.rows:
            for x, (r, g, b) in enumerate(row):
                if (r, g, b) != MAGENTA:
                    grey = (r * 30 + g * 59 + b * 11) // 100
                    row[x] = (grey, grey, grey)
    return c.bitmap()


# The maker's letters of the logo in a 5 x 7 pixel font (rows top first).
LOGO_LETTERS = {
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
}
LOGO_BAND = (40, 70, 160)
LOGO_STRIPE = (90, 130, 210)


def logo():
    """The maker's banner: a blue band with a lighter stripe along its lower
    third, a printed sheet before a second one at its left and the maker's
    letters "KVPF" in white beside them."""
    width, height = LOGO_SIZE
    c = Canvas(width, height, LOGO_BAND)
    c.rect(0, height * 2 // 3, width, height, LOGO_STRIPE)
    sheet(c, 22, 6, 54, 50)
    sheet(c, 14, 12, 46, 56)
    printed(c, 14, 12, 46, 56, ACCENTS[1])
    maker_letters(c, 70, 6, 0)
    return c.bitmap()


def maker_letters(c, x, scale, gap):
    """The maker's letters "KVPF" in white from x, each of their pixels
    scale x scale, centred in the height, `gap` more pixels between two."""
    top = (c.height - 7 * scale) // 2
    for letter in "KVPF":
        for row, bits in enumerate(LOGO_LETTERS[letter]):
            for column, bit in enumerate(bits):
                if bit == "1":
                    c.rect(x + column * scale, top + row * scale, x + (column + 1) * scale, top + (row + 1) * scale,
                           PAPER)
        x += 6 * scale + gap


BANNER_ID = 5801
BANNER_SIZE = (96, 24)
BANNER_FIELD = (20, 40, 120)


def banner():
    """The Paper Output tab's banner of the maker: a dark blue field with
    cut corners, a printed sheet at its left and "KVPF" in white letters
    beside it."""
    width, height = BANNER_SIZE
    c = Canvas(width, height, BANNER_FIELD)
    for x0, y0 in ((0, 0), (width - 3, 0), (0, height - 3), (width - 3, height - 3)):
        c.rect(x0, y0, x0 + 3, y0 + 3, MAGENTA)
    sheet(c, 8, 3, 22, 20)
    printed(c, 8, 3, 22, 20, ACCENTS[1])
    maker_letters(c, 30, 2, 2)
    return c.bitmap()


# The pictures of settings (32 x 32): 5101 the paper size, 5201-5206 the
# paper sources (automatic, trays 1 to 4, bypass), 5301 2-sided printing,
# 5501 pages per sheet, 5601 the colour mode, 5701 the job type.
FEATURE_PICTURES = (5101, 5201, 5202, 5203, 5204, 5205, 5206, 5301, 5501, 5601, 5701)


def tray(c, y0, colour=SHADE):
    """A paper tray's drawer seen from the front, a sheet on it."""
    c.rect(5, y0 - 2, 27, y0, PAPER)
    c.frame(5, y0 - 3, 27, y0, EDGE)
    c.rect(3, y0, 29, y0 + 7, colour)
    c.frame(3, y0, 29, y0 + 7, INK)
    c.rect(13, y0 + 3, 19, y0 + 4, INK)


def feature_picture(picture_id):
    c = Canvas(32, 32)
    if picture_id == 5101:  # a sheet with its width and length marked
        sheet(c, 8, 4, 26, 28)
        c.line(5, 4, 5, 27, ACCENTS[0])
        c.line(8, 30, 25, 30, ACCENTS[0])
        for y in (4, 27):
            c.rect(4, y, 7, y + 1, ACCENTS[0])
        for x in (8, 25):
            c.rect(x, 29, x + 1, 32, ACCENTS[0])
    elif 5201 <= picture_id <= 5205:  # the trays, the one used coloured
        used = picture_id - 5202
        for k in range(4):
            tray(c, 4 + k * 7, ACCENTS[0] if k == used or used < 0 else SHADE)
    elif picture_id == 5206:  # the bypass tray: a sheet on a slanted shelf
        c.rect(4, 8, 26, 26, SHADE)
        c.frame(4, 8, 26, 26, INK)
        for k in range(3):
            c.line(26, 22 + k, 31, 17 + k, ACCENTS[0])
        c.line(24, 20, 31, 13, EDGE)
    elif picture_id == 5301:  # a sheet with its back behind it
        sheet(c, 12, 2, 28, 24)
        printed(c, 12, 2, 28, 24, ACCENTS[1], turned=True)
        sheet(c, 4, 8, 20, 30)
        printed(c, 4, 8, 20, 30, ACCENTS[0])
    elif picture_id == 5501:  # a sheet with four pages on it
        sheet(c, 6, 2, 26, 30)
        for i, (x, y) in enumerate(((7, 3), (16, 3), (7, 16), (16, 16))):
            printed(c, x, y, x + 9, y + 13, ACCENTS[i % len(ACCENTS)])
    elif picture_id == 5601:  # the three inks over each other
        for (cx, cy), colour in zip(((12, 12), (20, 12), (16, 19)), ((0, 160, 220), (220, 0, 130), (240, 210, 0))):
            c.disc(cx, cy, 7, colour)
    else:  # a printer with a printed sheet coming out
        c.rect(3, 12, 29, 26, SHADE)
        c.frame(3, 12, 29, 26, INK)
        c.rect(8, 19, 24, 21, INK)
        sheet(c, 9, 2, 23, 19)
        printed(c, 9, 2, 23, 19, ACCENTS[0])
    return c


NO_CHANGE_PICTURE = 54227


def no_change_picture():
    """The exception pages keep the job's printing: a printed sheet and the
    outline of its back, dashed, as the job has it."""
    c = Canvas(*DUPLEX_BOX)
    w, h = 30, 40
    for x in range(24, 24 + w, 4):
        c.rect(x, 2, x + 2, 3, EDGE)
        c.rect(x, 2 + h - 1, x + 2, 2 + h, EDGE)
    for y in range(2, 2 + h, 4):
        c.rect(24, y, 25, y + 2, EDGE)
        c.rect(24 + w - 1, y, 24 + w, y + 2, EDGE)
    sheet(c, 4, 8, 4 + w, 8 + h)
    printed(c, 4, 8, 4 + w, 8 + h, ACCENTS[0])
    return c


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
    """One 32 x 32 icon: the image type's scene, the part outside the sheet
    transparent."""
    side = ICON_SIDE
    c = Canvas(side, side)
    scene(c, 1, 3, side - 3, side - 5, ACCENTS[icon_id % len(ACCENTS)])
    return icon_file(c)


def star(c, cx, cy, outer, inner, colour):
    """A five-pointed star, filled: the points of the polygon its ten
    corners make."""
    corners = []
    for i in range(10):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi * i / 5 - math.pi / 2
        corners.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    for y in range(c.height):
        for x in range(c.width):
            px, py = x + 0.5, y + 0.5
            inside = False
            for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
                if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
                    inside = not inside
            if inside:
                c.put(x, y, colour)


def favorite_icon(icon_id):
    """A favorite's 16 x 16 icon (see the module's text)."""
    side = FAVORITE_ICON_SIDE
    c = Canvas(side, side)
    if icon_id == TWO_SIDED_ICON:
        sheet(c, 5, 0, 14, 11)
        printed(c, 5, 0, 14, 11, ACCENTS[1], turned=True)
        sheet(c, 1, 3, 10, 14)
        printed(c, 1, 3, 10, 14, ACCENTS[0])
    else:
        sheet(c, 2, 1, 13, 14)
        printed(c, 2, 1, 13, 14, ACCENTS[0])
    if icon_id == STAPLED_ICON:
        # The staple's crown across the corner, darker where it bites.
        for i in range(5):
            c.rect(3 + i, 6 - i, 5 + i, 8 - i, STEEL)
        c.put(3, 7, INK)
        c.put(8, 2, INK)
    if icon_id == USER_FAVORITE_ICON:
        star(c, 11, 11, 5, 2, STAR)
    return icon_file(c)


# The finishing and special-pages pictures: their ids and the size of the
# box each sits in (pixels at 96 dots per inch).
STAPLE_BOX = (210, 70)
STAPLE_PICTURES = {5403: 0, 5401: 1, 5402: 2}
PUNCH_BOX = (105, 53)
PUNCH_PICTURES = {5407: 0, 5404: 2, 5405: 3, 5406: 4}
ADD_BOX = (108, 70)
ADD_COVERS, ADD_INSERTS, ADD_EXCEPTIONS = 5901, 5902, 5903
DUPLEX_BOX = (60, 53)
DUPLEX_PICTURES = {5911: 0, 5912: 1, 5913: 2}
COVER_PAPER = (150, 190, 235)
INSERT_PAPER = (245, 220, 120)
EXCEPTION_PAPER = (180, 225, 160)


def sheet_set(c, x0, y0, w, h, loose, accent):
    """Three sheets, the first in front, printed inside a margin that the
    staples take: squared up as a stapled set is, or fanned out when they
    are loose."""
    step = (6, 3) if loose else (2, 2)
    for i in (2, 1):
        sheet(c, x0 + i * step[0], y0 + i * step[1], x0 + i * step[0] + w, y0 + i * step[1] + h)
    sheet(c, x0, y0, x0 + w, y0 + h)
    printed(c, x0 + 6, y0 + 6, x0 + w, y0 + h, accent)


def staple(c, x0, y0, x1, y1):
    """A staple's crown from (x0, y0) to (x1, y1), three pixels thick
    across it (a light edge, the steel, a dark edge), its legs' ends
    darker."""
    px, py = (0, 1) if abs(x1 - x0) > abs(y1 - y0) else (1, 0)
    for k, colour in ((-1, SHADE), (0, STEEL), (1, INK)):
        c.line(x0 + k * px, y0 + k * py, x1 + k * px, y1 + k * py, colour)
    for x, y in ((x0, y0), (x1, y1)):
        c.put(x, y, HOLE)
        c.put(x + px, y + py, HOLE)


def stapled_sheets(c, x0, y0, w, h, place, accent):
    """A set of sheets stapled at `place`: one staple across a corner
    ("TL", "TR", "BL", "BR"), two along an edge ("L", "T", "R", "B"), or
    loose sheets (None)."""
    sheet_set(c, x0, y0, w, h, place is None, accent)
    x1, y1 = x0 + w - 1, y0 + h - 1
    corners = {"TL": (x0 + 2, y0 + 10, x0 + 10, y0 + 2), "TR": (x1 - 10, y0 + 2, x1 - 2, y0 + 10),
               "BL": (x0 + 2, y1 - 10, x0 + 10, y1 - 2), "BR": (x1 - 10, y1 - 2, x1 - 2, y1 - 10)}
    if place in corners:
        staple(c, *corners[place])
    elif place is not None:
        for i in (1, 3):
            x, y = x0 + w * i // 4, y0 + h * i // 4
            if place in ("T", "B"):
                edge = y0 + 3 if place == "T" else y1 - 4
                staple(c, x - 6, edge, x + 6, edge)
            else:
                edge = x0 + 3 if place == "L" else x1 - 4
                staple(c, edge, y - 6, edge, y + 6)


def staple_picture(upright_place, lying_place):
    """The set of sheets upright and lying side by side, filling the box,
    each stapled where the job staples a sheet of that orientation."""
    c = Canvas(*STAPLE_BOX)
    upright, lying, gap = (44, 58), (74, 46), 28
    spread = 14 if upright_place is None else 6
    left = (STAPLE_BOX[0] - upright[0] - lying[0] - gap - 2 * spread) // 2
    stapled_sheets(c, left, 3, upright[0], upright[1], upright_place, ACCENTS[0])
    x = left + upright[0] + spread + gap
    stapled_sheets(c, x, (STAPLE_BOX[1] - lying[1] - spread // 2) // 2, lying[0], lying[1], lying_place, ACCENTS[0])
    return c


def punched_sheet(c, x0, y0, w, h, holes, edge):
    """A printed sheet with its holes along the binding edge `edge` ("L",
    "T", "R" or "B"), the print beside them."""
    sheet(c, x0, y0, x0 + w, y0 + h)
    margin = {"L": (6, 0, 0, 0), "T": (0, 6, 0, 0), "R": (0, 0, 6, 0), "B": (0, 0, 0, 6)}[edge]
    printed(c, x0 + margin[0], y0 + margin[1], x0 + w - margin[2], y0 + h - margin[3], ACCENTS[0])
    for i in range(holes):
        if edge in ("T", "B"):
            c.disc(x0 + w // 5 + i * (w * 3 // 5) // (holes - 1), y0 + 5 if edge == "T" else y0 + h - 6, 2, HOLE)
        else:
            c.disc(x0 + 5 if edge == "L" else x0 + w - 6, y0 + h // 5 + i * (h * 3 // 5) // (holes - 1), 2, HOLE)


def punch_picture(holes, upright_edge="L", lying_edge="T"):
    """A sheet upright and one lying, each with its holes along the edge
    the job punches on a sheet of that orientation (none when `holes` is
    0)."""
    c = Canvas(*PUNCH_BOX)
    upright, lying, gap = (34, 47), (52, 36), 12
    left = (PUNCH_BOX[0] - upright[0] - lying[0] - gap - 4) // 2
    punched_sheet(c, left, 2, upright[0], upright[1], holes, upright_edge)
    punched_sheet(c, left + upright[0] + 2 + gap, (PUNCH_BOX[1] - lying[1] - 2) // 2, lying[0], lying[1], holes,
                  lying_edge)
    return c


# The Finishing tab's staple picture by the staple position, and its punch
# picture by the binding edge: (upright, lying) places of the position's
# option ("P_x_L_y": x on an upright sheet, y on a lying one).
ONE_STAPLE_POSITIONS = {5411: ("TL", "TL"), 5412: ("TL", "TR"), 5413: ("BL", "TL"), 5414: ("TR", "BR"),
                        5415: ("BR", "BL")}
TWO_STAPLE_POSITIONS = {5421: ("L", "T"), 5422: ("T", "R"), 5423: ("B", "L"), 5424: ("R", "B")}
# Punch pictures: 5431-5434 two holes, 5441-5444 three, 5451-5454 four, by
# the binding edge in the order of the two-staple positions.
PUNCH_POSITIONS = {first + k: (holes, edges)
                   for first, holes in ((5431, 2), (5441, 3), (5451, 4))
                   for k, edges in enumerate(TWO_STAPLE_POSITIONS.values())}
# The Finishing tab's fold pictures, by the fold type: 5461 half fold,
# 5462 half fold outside, 5463 half fold of several sheets, 5464 the same
# stapled, 5465-5466 letter fold in three (inside, outside), 5467-5468
# Z-fold in three (inside, outside), 5469 a big sheet Z-folded to half its
# length.
FOLD_BOX = (105, 49)
FOLD_PICTURES = {5461: ("half", False), 5462: ("half", True), 5463: ("sheets", False), 5464: ("stapled", False),
                 5465: ("letter", False), 5466: ("letter", True), 5467: ("z", False), 5468: ("z", True),
                 5469: ("zhalf", False)}


class InkCanvas(Canvas):
    """A canvas that knows which of its pixels are the print's ink: those
    drawn last while `inking` is set. Its picture has 256 colours, the ink's
    in the colour-table entries 2 to 127 and every other colour (magenta,
    the paper and its colour, the marks about the sheet) in 0, 1 and from
    128 on, so that the sheet greys the print alone when the job prints in
    black and white."""

    FIRST_INK, LAST_INK = 2, 127

    def __init__(self, width, height):
        super().__init__(width, height)
        self.inking = False
        self.ink = [[False] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour
            self.ink[y][x] = self.inking

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                self.rows[y][x] = colour
                self.ink[y][x] = self.inking

    def bitmap(self):
        entries = {}
        others = iter([0, 1] + list(range(self.LAST_INK + 1, 256)))
        inks = iter(range(self.FIRST_INK, self.LAST_INK + 1))
        for y in range(self.height):
            for x in range(self.width):
                key = (self.rows[y][x], self.ink[y][x])
                if key not in entries:
                    entries[key] = next(inks if key[1] else others)
        palette = [(0, 0, 0)] * 256
        for (colour, _), entry in entries.items():
            palette[entry] = colour
        return bmp8_bytes(self.width, self.height, palette,
                          lambda x, y: entries[(self.rows[y][x], self.ink[y][x])], 0)


@contextlib.contextmanager
def inking(c):
    """What is drawn on the canvas meanwhile is the print's ink (on an
    InkCanvas; any other keeps no such mark)."""
    was = getattr(c, "inking", False)
    c.inking = True
    try:
        yield
    finally:
        c.inking = was


# The print-position pictures: 22401 an upright sheet, 22402 a lying one.
POSITION_BOX = (82, 65)
POSITION_PICTURES = {22401: False, 22402: True}


def position_picture(lying):
    """A sheet with the place of its print dashed and the print moved
    right and down from it, an arrow along each shift."""
    c = InkCanvas(*POSITION_BOX)
    w, h = (70, 50) if lying else (44, 60)
    x0, y0 = (POSITION_BOX[0] - w - 2) // 2, (POSITION_BOX[1] - h - 2) // 2
    sheet(c, x0, y0, x0 + w, y0 + h)
    inset, shift = 6, 5
    px0, py0, px1, py1 = x0 + inset, y0 + inset, x0 + w - inset - shift, y0 + h - inset - shift
    for x in range(px0, px1, 4):
        c.rect(x, py0, x + 2, py0 + 1, EDGE)
        c.rect(x, py1 - 1, x + 2, py1, EDGE)
    for y in range(py0, py1, 4):
        c.rect(px0, y, px0 + 1, y + 2, EDGE)
        c.rect(px1 - 1, y, px1, y + 2, EDGE)
    with inking(c):
        printed(c, px0 + shift, py0 + shift, px1 + shift, py1 + shift, ACCENTS[0])
    arrow = ACCENTS[1]
    cx, cy = (px0 + px1) // 2, (py0 + py1) // 2
    c.rect(cx - 6, cy, cx + shift + 3, cy + 1, arrow)
    for k in range(3):
        c.rect(cx + shift + 3 - k, cy - k, cx + shift + 4 - k, cy + k + 1, arrow)
    c.rect(cx, cy - 6, cx + 1, cy + shift + 3, arrow)
    for k in range(3):
        c.rect(cx - k, cy + shift + 3 - k, cx + k + 1, cy + shift + 4 - k, arrow)
    return c


def fold_picture(kind, outside):
    """The open sheet on the left with its fold lines dashed, and on the
    right the folded sheet seen edge on, its printed side a coloured line
    (inside or outside of the fold)."""
    c = Canvas(*FOLD_BOX)
    x0, y0, w, h = 3, 8, 44, 32
    sheet(c, x0, y0, x0 + w, y0 + h)
    printed(c, x0, y0, x0 + w, y0 + h, ACCENTS[0])
    folds = {"half": (2,), "sheets": (2,), "stapled": (2,), "letter": (3,), "z": (3,), "zhalf": (4,)}[kind][0]
    lines = [1, 2] if kind == "zhalf" else range(1, folds)
    for i in lines:
        x = x0 + w * i // folds
        c.line(x, y0 + 1, x, y0 + h - 2, INK, dash=2)
    if kind == "stapled":
        for y in (y0 + h // 4, y0 + h * 3 // 4):
            staple(c, x0 + w // 2, y - 4, x0 + w // 2, y + 4)
    ink = ACCENTS[1]
    px = 56

    def panel(ax, ay, bx, by, printed_below):
        for k in range(2):
            c.line(ax, ay + k, bx, by + k, INK)
        side = 2 if printed_below else -1
        c.line(ax, ay + side, bx, by + side, ink)

    if kind in ("half", "sheets", "stapled"):
        count = 1 if kind == "half" else 3
        for k in range(count):
            top, bottom, right = 12 + 3 * k, 36 - 3 * k, 98 - 3 * k
            panel(px, top, right, top, not outside)
            c.line(right, top, right, bottom, INK)
            c.line(right + 1, top, right + 1, bottom, INK)
            panel(px, bottom, right, bottom, outside)
        if kind == "stapled":
            c.rect(95, 20, 100, 28, STEEL)
    elif kind == "letter":
        panel(px, 36, 98, 36, outside)
        c.line(98, 36, 98, 12, INK)
        c.line(99, 36, 99, 12, INK)
        panel(px, 12, 98, 12, not outside)
        c.line(px, 12, px, 24, INK)
        c.line(px + 1, 12, px + 1, 24, INK)
        panel(px, 24, 88, 24, outside)
    elif kind == "z":
        panel(px, 10, 98, 10, not outside)
        c.line(98, 10, px, 24, INK)
        c.line(98, 11, px, 25, INK)
        panel(px, 24, 98, 38, outside)
    else:  # a long sheet whose far half is folded back and forth onto the near one
        panel(px - 4, 14, 100, 14, True)
        c.line(100, 14, 78, 24, INK)
        c.line(100, 15, 78, 25, INK)
        panel(78, 24, 100, 34, False)
    return c


def fanned_pages(c, kinds):
    """Sheets fanned out from front (left) to back (right), each of the
    kinds: "page" a printed page, or (paper, printed) a sheet of other
    paper, with a heading bar when it is a cover's front."""
    w, h = 36, 50
    step = (ADD_BOX[0] - w - 4) // (len(kinds) - 1)
    for i in range(len(kinds) - 1, -1, -1):
        x0, y0 = 2 + i * step, 4 + i * 2
        kind = kinds[i]
        if kind == "page":
            sheet(c, x0, y0, x0 + w, y0 + h)
            with inking(c):
                printed(c, x0, y0, x0 + w, y0 + h, ACCENTS[0])
        else:
            paper, print_it = kind
            sheet(c, x0, y0, x0 + w, y0 + h, paper)
            if print_it == "title":
                with inking(c):
                    c.rect(x0 + 5, y0 + 10, x0 + w - 5, y0 + 16, INK)
                c.rect(x0 + 5, y0 + 20, x0 + w - 12, y0 + 22, PAPER)
            elif print_it:
                with inking(c):
                    printed(c, x0, y0, x0 + w, y0 + h, ACCENTS[1])


def add_picture(picture_id):
    c = InkCanvas(*ADD_BOX)
    if picture_id == ADD_COVERS:
        fanned_pages(c, [(COVER_PAPER, "title"), "page", "page", "page", (COVER_PAPER, None)])
    elif picture_id == ADD_INSERTS:
        fanned_pages(c, ["page", "page", (INSERT_PAPER, None), "page", "page"])
    else:
        fanned_pages(c, ["page", "page", (EXCEPTION_PAPER, True), "page", "page"])
    return c


def duplex_picture(sides):
    """One sheet printed on one side; or the sheet with its back behind it,
    offset along the edge it turns on, the back's print upside down when it
    turns on the short edge."""
    c = Canvas(*DUPLEX_BOX)
    w, h = 30, 40
    if sides == 0:
        x0, y0 = (DUPLEX_BOX[0] - w) // 2, (DUPLEX_BOX[1] - h - 2) // 2
    else:
        bx, by = (20, 2) if sides == 1 else (12, 1)
        x0, y0 = (4, 8) if sides == 1 else (4, 12)
        sheet(c, bx + 4, by, bx + 4 + w, by + h)
        printed(c, bx + 4, by, bx + 4 + w, by + h, ACCENTS[1], turned=sides == 2)
    sheet(c, x0, y0, x0 + w, y0 + h)
    printed(c, x0, y0, x0 + w, y0 + h, ACCENTS[0])
    return c


def icon_file(c):
    """The icon file of one image of 32 bits with its mask, the canvas's
    magenta transparent."""
    side = c.width
    pixels = bytearray()
    mask_rows = []
    for y in range(side - 1, -1, -1):  # bottom-up
        bits = 0
        for x in range(side):
            r, g, b = c.rows[y][x]
            clear = (r, g, b) == (255, 0, 255)
            pixels += bytes((0, 0, 0, 0)) if clear else bytes((b, g, r, 255))
            bits = (bits << 1) | (1 if clear else 0)
        # Mask rows are padded to whole 32-bit words.
        padding = -side % 32
        mask_rows.append((bits << padding).to_bytes((side + padding) // 8, "big"))
    mask = b"".join(mask_rows)  # 1: transparent
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), 22)
    return directory + image


def pictures():
    yield LOGO_ID, logo()
    for picture_id in range(MIX_FIRST, MIX_LAST - 1):
        yield picture_id, bmp4_bytes(mix_preview(picture_id), MIX_PALETTE)
    for picture_id in (MIX_LAST - 1, MIX_LAST):
        yield picture_id, mix_preview(picture_id).bitmap()
    for picture_id in PREVIEW_IDS:
        yield picture_id, preview(picture_id)
    palette = sample_palette()
    for picture_id, colours_used in zip(SAMPLE_IDS, (256, 0)):
        yield picture_id, bmp8_bytes(SAMPLE_SIZE[0], SAMPLE_SIZE[1], palette, sample_index, colours_used)
    for picture_id in SCALE_IDS:
        yield picture_id, bmp_bytes(SCALE_SIZE[0], SCALE_SIZE[1], scale_pixel(picture_id))
    for icon_id in ICON_IDS:
        yield icon_id, icon_bytes(icon_id), "ICON"
    for icon_id in (USER_FAVORITE_ICON, TWO_SIDED_ICON, STAPLED_ICON):
        yield icon_id, favorite_icon(icon_id), "ICON"
    for picture_id, staples in STAPLE_PICTURES.items():
        places = {0: (None, None), 1: ("TL", "TL"), 2: ("L", "T")}[staples]
        yield picture_id, staple_picture(*places).bitmap()
    for picture_id, places in list(ONE_STAPLE_POSITIONS.items()) + list(TWO_STAPLE_POSITIONS.items()):
        yield picture_id, staple_picture(*places).bitmap()
    for picture_id, holes in PUNCH_PICTURES.items():
        yield picture_id, punch_picture(holes).bitmap()
    for picture_id, (holes, edges) in PUNCH_POSITIONS.items():
        yield picture_id, punch_picture(holes, *edges).bitmap()
    yield BANNER_ID, banner()
    for picture_id in FEATURE_PICTURES:
        yield picture_id, feature_picture(picture_id).bitmap()
    yield NO_CHANGE_PICTURE, no_change_picture().bitmap()
    for picture_id, lying in POSITION_PICTURES.items():
        yield picture_id, position_picture(lying).bitmap()
    for picture_id, (kind, outside) in FOLD_PICTURES.items():
        yield picture_id, fold_picture(kind, outside).bitmap()
    for picture_id in (ADD_COVERS, ADD_INSERTS, ADD_EXCEPTIONS):
        yield picture_id, add_picture(picture_id).bitmap()
    for picture_id, sides in DUPLEX_PICTURES.items():
        yield picture_id, duplex_picture(sides).bitmap()


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: dialogpictures.py OUTPUT_FOLDER\n")
        return 2
    write_bitmaps(os.path.abspath(sys.argv[1]), "picture", "dialogpictures.rc",
                  "Generated by samples/dialogpictures.py: the About logo, the mixed-size previews, the image-quality, finishing and special-pages pictures.", pictures())
    return 0


if __name__ == "__main__":
    sys.exit(main())
