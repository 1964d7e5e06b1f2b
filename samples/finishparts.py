#!/usr/bin/env python3
"""Writes the part bitmaps of the sample printer's composed finishing
picture, of the PLW mixed-size preview and of the N-up, booklet and poster
layout pictures, and the resource script that names them.

Each part draws what it stands for (24 bits): the base sheet, the print of
a page with its heading and lines (of an N-up sheet, its pages each with
its number in the cell the job places it in, on the sheet turned as the
job turns it; 26320-26351 those of six pages a sheet), the reverse side,
staples and punch holes
along the sheet's edge or in its corner where their place in the picture
puts them, the sheet of a booklet as the job prints it (two pages a side,
turned against its pages, page 1 on the half after the binding), the other
booklets, poster tiles, crop marks, the duplex and Z-fold marks,
and the icons of the orientation, collation, overlays, covers and inserts,
mixed sizes and folds. Magenta
is transparent: a part is laid over the sheet and shows only its own
drawing. The layout pictures draw a sheet with its pages numbered in the
job's order (two, six, eight and thirty-two pages side by side along the
sheet's long edge), framed when the outlines are on, in colour or grey, turned when the
image is rotated; a booklet's first sheet as the job prints it, its pages
on either side of the fold with its staples, page 1 on the half after the
binding edge; a poster's picture cut into its tiles with their crop marks.
The prints of the finishing picture's pages are grey: a colour part laid
over their headings says that the job prints in colour.
The layout pictures are drawn at twice their first size (96 x 72, 256
colours), so that stretched to the box they sit in they keep fine lines.
The background tile 24257 is an 8 x 8 checker of two light greys.
Usage: finishparts.py OUTPUT_FOLDER
"""
import os
import struct
import sys

MAGENTA = (255, 0, 255)

# (first id, last id, width, height): the part families and their sizes.
FAMILIES = [
    (23301, 23301, 78, 102),   # sheet, portrait
    (23302, 23302, 102, 78),   # sheet, landscape
    (23303, 23426, 72, 96),    # page images A-E (96 x 72 lying: PAGE_TABLES)
    (23427, 23470, 60, 45),    # colour overlays
    (23471, 23502, 72, 96),    # second 32-up part (the same)
    (23503, 23678, 30, 40),    # reverse sides
    (23679, 23795, 24, 24),    # colours of the reverse side
    (23796, 23803, 12, 12),    # duplex marks
    (23804, 23821, 0, 0),      # staples (sizes in STAPLE_PARTS)
    (23822, 23833, 0, 0),      # punch holes (sizes in PUNCH_PARTS)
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
    (26181, 26212, 72, 96),    # page images of 9-up (the same)
    (26320, 26351, 72, 96),    # page images of 6-up (the same)
    (26213, 26220, 60, 45),    # colour overlays of 9-up
    (26221, 26252, 30, 40),    # reverse sides of 9-up
    (26253, 26276, 24, 24),    # colours of the reverse side of 9-up
    (14000, 14167, 96, 72),    # layout pictures: booklet with N-up
    (21000, 21079, 96, 72),    # layout pictures: posters
    (40028, 40285, 96, 72),    # layout pictures: booklets and the two folds
    (40300, 40723, 96, 72),    # layout pictures: N-up
]
PATTERN_ID = 24257

# The finishing picture lays its parts at fixed places: the portrait sheet's
# paper covers x 95-170, y 15-114 of the picture, the landscape sheet's
# x 87-186, y 27-102. Each staple and punch part is sized so that what it
# draws lies along the edge (or in the corner) its place is at.
SHEETS = {23301: (76, 100), 23302: (100, 76)}
# The page prints (72 x 96, at x 97-168, y 17-112 of the picture: the
# sheet's paper but for a margin of two pixels, as the job's pages fill the
# sheet) lie on the sheet the picture chooses by the
# page orientation and the N-up count: those on the landscape sheet are
# drawn lying (96 x 72, at x 89-184, y 29-100 of the picture). Each table of
# prints: (first id, rows, rows per block of one page orientation, whether
# the landscape sheet goes with the first block (2-, 6-, 8- and 32-up turn
# the sheet) or the second, the pages a sheet, and the base of the page
# order digit: 2 for 2-up (left to right, right to left), 4 for the others
# (the four orders), 0 for none). Within a block the digits are the page
# order, the N-up orientation and the turn by 180 degrees, last.
PAGE_TABLES = [
    (23303, 4, 2, False, 1, 0),       # one page
    (23307, 16, 8, True, 2, 2),       # 2-up
    (23323, 32, 16, False, 4, 4),     # 4-up
    (23355, 32, 16, True, 8, 4),      # 8-up
    (23387, 32, 16, False, 16, 4),    # 16-up
    (23419, 8, 4, True, 32, 0),       # 32-up: its pages
    (23471, 32, 16, True, 32, 4),     # 32-up, its second part: the pages' numbers
    (26181, 32, 16, False, 9, 4),     # 9-up
    (26320, 32, 16, True, 6, 4),      # 6-up
]


def sheet_print(part_id):
    """(lying, turned, pages a sheet, page order or None) of a page print,
    None for another part. The page order is the job's: 0 left to right
    then down, 1 down then right, 2 right to left then down, 3 down then
    left."""
    for first, rows, block, turns, count, order_base in PAGE_TABLES:
        if first <= part_id < first + rows:
            n = part_id - first
            rest = n % block
            order = None
            if order_base == 2:
                order = 2 * (rest // 4)
            elif order_base == 4:
                order = rest // 4
            return (n // block == 0) == turns, n % 2 == 1, count, order
    return None


# Staple parts: id -> (width, height, what): "edge N" N staples along the
# part's long side, "corner /" or "corner \\" one staple across a corner,
# "fold" two staples along a fold line through the part's middle.
STAPLE_PARTS = {
    23804: (5, 60, "edge 2"),     # left edge, portrait
    23805: (5, 44, "edge 2"),     # left edge, landscape
    23806: (9, 9, "corner /"),    # top left corner
    23807: (44, 5, "edge 2"),     # top edge, portrait
    23808: (60, 5, "edge 2"),     # top edge, landscape
    23809: (9, 9, "corner \\"),   # top right corner
    23810: (5, 60, "edge 2"),     # right edge, portrait
    23811: (5, 44, "edge 2"),     # right edge, landscape
    23812: (9, 9, "corner /"),    # bottom right corner
    23813: (44, 5, "edge 2"),     # bottom edge, portrait
    23814: (60, 5, "edge 2"),     # bottom edge, landscape
    23815: (9, 9, "corner \\"),   # bottom left corner
    23816: (46, 6, "fold"),       # the fold of a portrait sheet
    23817: (8, 46, "fold"),       # the fold of a landscape sheet
    23818: (5, 60, "edge 4"),     # four along the left edge, portrait
    23819: (60, 5, "edge 4"),     # four along the top edge, landscape
    23820: (5, 60, "edge 4"),     # four along the right edge, portrait
    23821: (60, 5, "edge 4"),     # four along the bottom edge, landscape
}
# Punch parts: id -> (width, height, holes), the holes spread along the
# part's long side (two, four or three: the order of the punch codes).
PUNCH_PARTS = {
    23822: (5, 30, 2), 23823: (5, 22, 2), 23824: (5, 80, 4), 23825: (5, 56, 4),
    23826: (5, 80, 3), 23827: (5, 56, 3), 23828: (22, 5, 2), 23829: (30, 5, 2),
    23830: (56, 5, 4), 23831: (80, 5, 4), 23832: (56, 5, 3), 23833: (80, 5, 3),
}


PAPER = (255, 255, 255)
INK = (64, 64, 64)
EDGE = (96, 96, 96)
SHADE = (200, 200, 200)
TEXT = (160, 160, 160)
BACK = (235, 235, 228)
STEEL = (90, 90, 100)
HOLE = (50, 50, 50)
ACCENTS = [(52, 101, 164), (204, 82, 52), (78, 154, 6), (196, 160, 0), (117, 80, 123)]
GREYS = [(110, 110, 110), (140, 140, 140), (90, 90, 90), (125, 125, 125), (100, 100, 100)]

# Digits 0 to 9 in a 3 x 5 pixel font (rows top first).
DIGITS = {
    0: ["111", "101", "101", "101", "111"], 1: ["010", "110", "010", "010", "111"], 2: ["111", "001", "111", "100", "111"],
    3: ["111", "001", "011", "001", "111"], 4: ["101", "101", "111", "001", "001"],
    5: ["111", "100", "111", "001", "111"], 6: ["111", "100", "111", "101", "111"],
    7: ["111", "001", "010", "010", "010"], 8: ["111", "101", "111", "101", "111"],
    9: ["111", "101", "111", "001", "111"],
}


def body_colour(part_id):
    """A colour of its own for an id: distinct, never magenta, never black
    or white (pictures whose only message is which one was chosen)."""
    r = 40 + (part_id * 37) % 180
    g = 40 + (part_id * 91) % 180
    b = 40 + (part_id * 53) % 180
    return (r, g, b)


class Canvas:
    """Pixels to draw on, magenta (transparent) at first."""

    def __init__(self, width, height, fill=MAGENTA):
        self.width, self.height = width, height
        self.rows = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, self.height)):
            row = self.rows[y]
            for x in range(max(x0, 0), min(x1, self.width)):
                row[x] = colour

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0 + 1, colour)
        self.rect(x0, y1 - 1, x1, y1, colour)
        self.rect(x0, y0, x0 + 1, y1, colour)
        self.rect(x1 - 1, y0, x1, y1, colour)

    def line(self, x0, y0, x1, y1, colour, dash=0):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            if dash and (i // dash) % 2:
                continue
            self.put(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps, colour)

    def disc(self, cx, cy, radius, colour):
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cx - radius, cx + radius + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + radius:
                    self.put(x, y, colour)

    def digit(self, x, y, value, colour, turned=False, scale=1):
        """A digit of the 3 x 5 font, each of its pixels scale x scale."""
        glyph = DIGITS.get(value)
        if glyph is None:
            return
        for row, bits in enumerate(glyph):
            for column, bit in enumerate(bits):
                if bit == "1":
                    if turned:
                        column, row_at = 2 - column, 4 - row
                    else:
                        row_at = row
                    self.rect(x + column * scale, y + row_at * scale, x + (column + 1) * scale,
                              y + (row_at + 1) * scale, colour)

    def number(self, x, y, value, colour, turned=False, scale=1):
        """A number in the 3 x 5 font, its digits a pixel apart (each
        pixel scale x scale): upside down when turned."""
        digits = [int(d) for d in str(value)]
        if turned:
            digits.reverse()
        for k, d in enumerate(digits):
            self.digit(x + k * 4 * scale, y, d, colour, turned=turned, scale=scale)

    def zigzag(self, x0, y0, x1, y1, colour, teeth=3):
        """A Z-fold's edge: a line zigzagging down from (x0, y0) to (x1, y1)."""
        step = max((y1 - y0) // (2 * teeth), 1)
        y, left = y0, True
        while y < y1:
            self.line(x0 if left else x1, y, x1 if left else x0, min(y + step, y1), colour)
            y += step
            left = not left

    def bitmap(self):
        return bmp_bytes(self.width, self.height, lambda x, y: self.rows[y][x])

    def bitmap8(self):
        """The canvas as a 256-colour bitmap (its colours in the palette in
        the order first met), or 24 bits when it holds more colours."""
        index = {}
        for row in self.rows:
            for colour in row:
                index.setdefault(colour, len(index))
        if len(index) > 256:
            return self.bitmap()
        palette = sorted(index, key=index.get) + [(0, 0, 0)] * (256 - len(index))
        return bmp8_bytes(self.width, self.height, palette, lambda x, y: index[self.rows[y][x]], 0)


def sheet(c, x0, y0, x1, y1, paper=PAPER):
    """A sheet of paper: white with a grey edge and a shadow."""
    c.rect(x0 + 2, y0 + 2, x1 + 2, y1 + 2, SHADE)
    c.rect(x0, y0, x1, y1, paper)
    c.frame(x0, y0, x1, y1, EDGE)


def printed(c, x0, y0, x1, y1, accent, turned=False):
    """The print of a page: a heading bar in its colour and grey lines of
    text (the heading at the bottom of a page turned upside down)."""
    width, height = x1 - x0, y1 - y0
    pad = max(width // 8, 1)
    bar = max(height // 8, 1)
    top = y1 - pad - bar if turned else y0 + pad
    c.rect(x0 + pad, top, x1 - pad, top + bar, accent)
    y = y0 + pad + bar + max(bar // 2, 1) if not turned else y0 + pad
    limit = y1 - pad - bar - 1 if turned else y1 - pad
    n = 0
    while y < limit:
        short = (n % 4 == 3)
        c.rect(x0 + pad, y, x1 - pad - (width // 3 if short else 0), y + 1, TEXT)
        y += max(height // 12, 2)
        n += 1


# The booklet a PostScript job prints: the sheet turned against its pages,
# two pages a side (an upright page on each half of a lying sheet, a lying
# page on each half of an upright one), the fold between them, the first
# page on the half after the binding edge (the right half, or the lower one,
# of a booklet bound on the left or the top). The sheet lies where the
# normal layout's sheet of its shape lies; the pages turned by 180 degrees
# and their colour lie on its paper but for a margin of two pixels.
# Sheets: id -> (lying, first page on the far half).
BOOKLET_SHEETS = {23842: (True, True), 23843: (True, False), 23844: (False, True), 23845: (False, False)}
# The pages turned: id -> (lying, first page on the far half).
BOOKLET_TURNED = {23850: (True, True), 23851: (True, False), 23852: (False, True), 23853: (False, False)}
# The colour over the pages' headings, rows 0-7 of the booklet colour
# table (the booklet digit, the bind edge digit, the rotation digit):
# id -> (lying, first page on the far half, turned).
BOOKLET_COLOURS = {23958 + row: (row >> 2 == 0, (row >> 1) & 1 == 0, row & 1 == 1) for row in range(8)}
# The staples on the fold: id -> lying sheet.
BOOKLET_FOLD_STAPLES = {23838: True, 23839: True, 23840: False, 23841: False}
BOOKLET_HEADING = GREYS[0]


def colour_bars(c, x0, y0, x1, y1):
    """Cyan, magenta and yellow side by side over the box: the colour a job
    in colour prints where the picture shows a grey heading."""
    for i, colour in enumerate(((0, 160, 220), (220, 0, 130), (240, 210, 0))):
        c.rect(x0 + i * (x1 - x0) // 3, y0, x0 + (i + 1) * (x1 - x0) // 3, y1, colour)


def booklet_halves(lying):
    """The two halves of the booklet sheet's print (the paper less two
    pixels), as boxes in the print's own coordinates: the near half (left,
    or top) first."""
    width, height = (96, 72) if lying else (72, 96)
    if lying:
        return [(0, 0, width // 2 - 1, height), (width // 2 + 1, 0, width, height)]
    return [(0, 0, width, height // 2 - 1), (0, height // 2 + 1, width, height)]


def booklet_heading(x0, y0, x1, y1, turned):
    """The heading bar of a booklet page in its half: along its top, or its
    foot when the page is turned."""
    pad = 4
    top = y1 - pad - 4 if turned else y0 + pad
    return x0 + pad, top, x1 - pad, top + 4


def booklet_pages(c, dx, dy, lying, first_far, turned):
    """The booklet's two pages, each a white page with a grey heading and
    lines of text (the heading at its foot and its lines above when
    turned); the first page carries its number 1 by the heading."""
    for k, (x0, y0, x1, y1) in enumerate(booklet_halves(lying)):
        x0, y0, x1, y1 = x0 + dx, y0 + dy, x1 + dx, y1 + dy
        c.rect(x0, y0, x1, y1, PAPER)
        c.frame(x0, y0, x1, y1, EDGE)
        hx0, hy0, hx1, hy1 = booklet_heading(x0, y0, x1, y1, turned)
        c.rect(hx0, hy0, hx1, hy1, BOOKLET_HEADING)
        first = (k == 1) == first_far
        nw, nh = number_size(1, 2)
        if first:
            ny = hy0 - 2 - nh if turned else hy1 + 2
            c.number((x0 + x1 - nw + 1) // 2, ny, 1, INK, turned=turned, scale=2)
        lines = range(hy0 - 4, y0 + 3, -3) if turned else range(hy1 + 3, y1 - 3, 3)
        for n, y in enumerate(lines):
            if first and (ny - 1 <= y <= ny + nh):
                continue
            short = (x1 - x0) // 3 if n % 4 == 3 else 0
            c.rect(x0 + 4 + (short if turned else 0), y, x1 - 4 - (0 if turned else short), y + 1, TEXT)


def booklet_fold(c, dx, dy, lying):
    """The fold line down the middle of the booklet sheet's paper."""
    w, h = (100, 76) if lying else (76, 100)
    if lying:
        c.line(dx + w // 2, dy + 1, dx + w // 2, dy + h - 2, INK, dash=2)
    else:
        c.line(dx + 1, dy + h // 2, dx + w - 2, dy + h // 2, INK, dash=2)


def booklet_part(part_id):
    """A part of the booklet a PostScript job prints, or None for another
    part."""
    if part_id in BOOKLET_SHEETS:
        lying, first_far = BOOKLET_SHEETS[part_id]
        w, h = (100, 76) if lying else (76, 100)
        c = Canvas(w + 2, h + 2)
        sheet(c, 0, 0, w, h)
        booklet_pages(c, 2, 2, lying, first_far, False)
        booklet_fold(c, 0, 0, lying)
        return c
    if part_id in BOOKLET_TURNED:
        lying, first_far = BOOKLET_TURNED[part_id]
        c = Canvas(*((96, 72) if lying else (72, 96)))
        booklet_pages(c, 0, 0, lying, first_far, True)
        return c
    if part_id in BOOKLET_COLOURS:
        lying, first_far, turned = BOOKLET_COLOURS[part_id]
        c = Canvas(*((96, 72) if lying else (72, 96)))
        for x0, y0, x1, y1 in booklet_halves(lying):
            colour_bars(c, *booklet_heading(x0, y0, x1, y1, turned))
        return c
    if part_id in BOOKLET_FOLD_STAPLES:
        # A strip along the fold (laid two pixels before the paper's middle).
        lying = BOOKLET_FOLD_STAPLES[part_id]
        along = 76 if lying else 100
        c = Canvas(*((4, along) if lying else (along, 4)))
        for k in (1, 3):
            if lying:
                crown(c, 1, along * k // 4 - 5, 1, along * k // 4 + 4)
            else:
                crown(c, along * k // 4 - 5, 1, along * k // 4 + 4, 1)
        return c
    return None


def number_size(value, scale):
    """(width, height) of a number in the 3 x 5 font."""
    return (len(str(value)) * 4 - 1) * scale, 5 * scale


def cell_of(nth, columns, rows, order):
    """The cell (from 0, left to right then down, as the sheet is read) of
    the sheet's nth page (from 0), as the job places it: order 0 left to
    right then down, 1 down then right, 2 right to left then down, 3 down
    then left."""
    column, row = nth % columns, nth // columns
    if order == 2:
        column = columns - 1 - column
    elif order in (1, 3):
        row, column = nth % rows, nth // rows
        if order == 3:
            column = columns - 1 - column
    return row * columns + column


# Columns x rows of the pages on a portrait sheet (a landscape sheet turns
# them). Two, six, eight and thirty-two pages lie side by side along the
# long edge of the sheet, so that the sheet turns against the pages.
NUP_GRID = {1: (1, 1), 2: (1, 2), 4: (2, 2), 6: (2, 3), 8: (2, 4), 9: (3, 3), 16: (4, 4), 32: (4, 8)}
SIDE_BY_SIDE = (2, 6, 8, 32)


def nup_grid(count, sheet_lying):
    """(columns, rows) of the pages of an N-up sheet as it is read."""
    columns, rows = NUP_GRID[count]
    return (rows, columns) if sheet_lying else (columns, rows)


def small_pages(c, x0, y0, x1, y1, count, lying, order, turned):
    """The pages of an N-up sheet as the finishing picture shows them: each
    a small white page with its number (upside down when turned), placed
    in the job's order; without an order (None), or where the pages are
    too small for the last page's number, the pages are left blank. Grey
    only: the colour overlay says whether the job prints in colour."""
    columns, rows = nup_grid(count, lying)
    w, h = x1 - x0, y1 - y0
    last = number_size(count, 1)
    if w // columns - 1 < last[0] + 2 or h // rows - 1 < last[1] + 2:
        order = None
    # One size for every number of the sheet, so that the numbers of a row
    # stand on one line: the larger where the last page's number fits it.
    narrowest = min(w * (i + 1) // columns - 1 - w * i // columns for i in range(columns))
    lowest = min(h * (j + 1) // rows - 1 - h * j // rows for j in range(rows))
    scale = 2 if narrowest >= number_size(count, 2)[0] + 4 and lowest >= 5 * 2 + 6 else 1
    for k in range(count):
        cell = cell_of(k, columns, rows, order or 0)
        i, j = cell % columns, cell // columns
        px0, py0 = x0 + w * i // columns, y0 + h * j // rows
        px1, py1 = x0 + w * (i + 1) // columns - 1, y0 + h * (j + 1) // rows - 1
        if order is None:
            c.rect(px0, py0, px1, py1, PAPER)
            c.frame(px0, py0, px1, py1, EDGE)
            continue
        nw, nh = number_size(k + 1, scale)
        if px1 - px0 < nw + 2 or py1 - py0 < nh + 2:
            continue
        c.rect(px0, py0, px1, py1, PAPER)
        c.frame(px0, py0, px1, py1, EDGE)
        nx = (px0 + px1 - nw + 1) // 2
        roomy = py1 - py0 >= nh + 8  # room for a line of text beside the number
        if not roomy:
            ny = (py0 + py1 - nh + 1) // 2
        else:  # clear of the colour overlay's band along the top
            ny = py1 - 3 - nh if turned else py0 + 3
        c.number(nx, ny, k + 1, INK, turned=turned, scale=scale)
        if roomy and px1 - px0 >= 8:  # lines of text under the number, over it when turned
            lines = range(ny - 3, py0 + 1, -3) if turned else range(ny + nh + 2, py1 - 1, 3)
            for n, ty in enumerate(lines):
                short = (px1 - px0) // 3 if n % 4 == 3 else 0
                c.rect(px0 + 2 + (short if turned else 0), ty, px1 - 2 - (0 if turned else short), ty + 1, TEXT)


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


def bmp8_bytes(width, height, palette, index, colours_used):
    """A 256-colour bitmap: `index(x, y)` the palette entry of each pixel;
    `colours_used` 0 for the whole palette."""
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


def draw_part(part_id, first, width, height):
    """The part's picture: what its family stands for, varied by its place
    in the family."""
    n = part_id - first
    c = Canvas(width, height)
    accent = ACCENTS[n % len(ACCENTS)]
    if first in (23301, 23302):  # the sheet the finishing picture lays its parts on
        paper = SHEETS[part_id]
        sheet(c, 0, 0, paper[0], paper[1])
    elif first in (24034, 24120, 26112):  # sheets
        sheet(c, 1, 1, width - 3, height - 3)
    elif first in (23303, 23471, 26181, 26320):  # the print on the finishing picture's sheet
        lying, turned, count, order = sheet_print(part_id)
        if count == 1:
            # Grey as the N-up pages: the colour overlay, laid over the
            # heading when the job prints in colour, says whether it does.
            printed(c, 2, 2, width - 2, height - 2, GREYS[n % len(GREYS)], turned=turned)
        elif first == 23471:  # the second 32-up part: the numbers over the first part's pages
            c2 = Canvas(width, height)
            small_pages(c2, 1, 1, width - 1, height - 1, count, lying, order, turned)
            for y in range(height):
                for x in range(width):
                    if c2.rows[y][x] == INK:
                        c.put(x, y, INK)
        else:
            small_pages(c, 1, 1, width - 1, height - 1, count, lying, order, turned)
    elif first in (24040, 24140, 24124):  # the print of a page
        printed(c, 2, 2, width - 2, height - 2, accent, turned=(n // 5) % 2 == 1)
    elif first in (23427, 26213):  # colour overlays: cyan, magenta ink and yellow
        # Over one page, bars where its heading is; over the pages of an
        # N-up sheet a thin band along their top edge, which leaves their
        # numbers in view.
        top, bottom = (4, height - 4) if part_id < 23431 else (0, 2)
        for i, colour in enumerate(((0, 160, 220), (220, 0, 130), (240, 210, 0))):
            c.rect(4 + i * (width - 8) // 3, top, 4 + (i + 1) * (width - 8) // 3 - 1, bottom, colour)
    elif first in (23503, 26221):  # the reverse side peeking out
        c.rect(1, 1, width - 1, height - 1, BACK)
        c.frame(1, 1, width - 1, height - 1, EDGE)
        for y in range(6, height - 4, 4):
            c.rect(width // 3, y, width - 5, y + 1, SHADE)
    elif first in (23679, 26253):  # colour of the reverse side
        c.rect(3, 3, width - 3, height - 3, accent)
        c.frame(3, 3, width - 3, height - 3, INK)
    elif first == 23796:  # duplex mark: two sheets, one behind the other
        c.rect(1, 1, width - 4, height - 4, PAPER)
        c.frame(1, 1, width - 4, height - 4, INK)
        c.rect(4, 4, width - 1, height - 1, PAPER)
        c.frame(4, 4, width - 1, height - 1, INK)
    elif first == 23804:  # staples where the part's place puts them
        staple_part(c, STAPLE_PARTS[part_id][2])
    elif first == 23822:  # punch holes along the edge
        holes = PUNCH_PARTS[part_id][2]
        lying = width > height
        along, across = (width, height // 2) if lying else (height, width // 2)
        for i in range(holes):
            at = 4 + i * (along - 9) // (holes - 1)
            c.disc(at if lying else across, across if lying else at, 2, HOLE)
    elif first == 23834 and part_id >= 23958:  # colour of the other booklets' pages: over the heading
        colour_bars(c, 9, 7, width - 10, 11)
    elif first == 23834:  # the other booklets: a folded stack with its spine
        for i in range(3, 0, -1):
            c.rect(2 + i, 2 + i, width - 2 + i - 3, height - 2 + i - 3, SHADE)
        sheet(c, 2, 2, width - 5, height - 5)
        c.line(2, 2, 2, height - 6, INK)
        c.rect(3, 2, 5, height - 5, SHADE)
        # Grey as the other prints: the colour part over the heading says
        # whether the job prints in colour.
        printed(c, 6, 4, width - 7, height - 7, GREYS[n % len(GREYS)])
    elif first in (23990, 24022):  # posters: a picture cut into tiles
        poster(c, 1, 1, width - 2, height - 2, 2 if first == 23990 else 1, 2 + n % 3, accent, crop=False)
    elif first == 24026:  # crop marks at the corners
        for (x, y, dx, dy) in ((3, 3, 1, 1), (width - 4, 3, -1, 1), (3, height - 4, 1, -1), (width - 4, height - 4, -1, -1)):
            c.line(x, y + dy * 4, x + dx * 10, y + dy * 4, INK)
            c.line(x + dx * 4, y, x + dx * 4, y + dy * 10, INK)
    elif first in (24056, 26114):  # pages beside a Z-fold: a page and its folded edge
        sheet(c, 1, 1, width - 8, height - 3)
        printed(c, 1, 1, width - 8, height - 3, accent)
        c.zigzag(width - 7, 2, width - 2, height - 3, INK)
    elif first in (24156, 26178):  # the Z-fold mark
        if first == 26178 and n < 2:
            sheet(c, 1, 1, width - 8, height - 3)
            c.zigzag(width - 7, 2, width - 2, height - 3, INK, teeth=4)
        else:
            c.zigzag(2, 2, width - 3, height - 3, INK, teeth=2)
    elif first == 24157:  # icons: each what its setting does
        icon(c, part_id)
    else:
        c.rect(0, 0, width, height, body_colour(part_id))
    return c


def crown(c, x0, y0, x1, y1):
    """A staple seen from above: its crown from (x0, y0) to (x1, y1), two
    pixels thick (the second line beside the first, across it), the end of
    each line where a leg goes in darker."""
    dx, dy = (1, 0) if y0 != y1 else (0, 1)
    for ax, ay, bx, by in ((x0, y0, x1, y1), (x0 + dx, y0 + dy, x1 + dx, y1 + dy)):
        c.line(ax, ay, bx, by, STEEL)
        c.put(ax, ay, HOLE)
        c.put(bx, by, HOLE)


def staple_part(c, what):
    """Staples along the part's long side ("edge N"), across a corner
    ("corner /" from bottom left to top right, "corner \\" from top left to
    bottom right), or two along a dashed fold line ("fold")."""
    w, h = c.width, c.height
    kind, _, arg = what.partition(" ")
    if kind == "corner":
        if arg == "/":
            crown(c, 1, h - 3, w - 3, 1)
        else:
            crown(c, 1, 1, w - 3, h - 3)
        return
    lying = w > h
    along = w if lying else h
    if kind == "fold":
        middle = (h if lying else w) // 2
        if lying:
            c.line(0, middle, w - 1, middle, INK, dash=2)
        else:
            c.line(middle, 0, middle, h - 1, INK, dash=2)
        count, middle = 2, middle - 1
    else:
        count, middle = int(arg), 1
    length = 10
    for i in range(count):
        start = 1 + i * (along - 2 - length) // (count - 1)
        if lying:
            crown(c, start, middle, start + length - 1, middle)
        else:
            crown(c, middle, start, middle, start + length - 1)


COVER_PAPER = (150, 190, 235)
INSERT_PAPER = (245, 220, 120)
TAB_PAPER = (180, 225, 160)
BANNER = (60, 60, 70)


def icon(c, icon_id):
    """The icons of the finishing picture: 24157-24164 the page's
    orientation and turn (an arrow pointing up the page), 24165-24166 the
    copies uncollated and collated, 24167-24173 the form overlay, watermark
    and header/footer, 24174-24244 the covers, inserts, separators and
    banner sheet, 24245-24246 mixed paper sizes, 24247-24255 the folds."""
    n = icon_id - 24157
    if icon_id <= 24164:
        page_icon(c, n % 4, landscape=(n // 4) % 2 == 1, accent=ACCENTS[n % len(ACCENTS)])
    elif icon_id <= 24166:
        copies_icon(c, icon_id == 24166)
    elif icon_id <= 24173:
        overlay_icon(c, icon_id - 24166)
    elif icon_id <= 24244:
        covers_icon(c, *covers_code(icon_id))
    elif icon_id <= 24246:
        mixed_icon(c, icon_id == 24246)
    else:
        fold_icon(c, icon_id - 24247)


def small_sheet(c, x0, y0, x1, y1, paper=PAPER, number=None):
    """A small sheet with a grey edge, its page number on it."""
    c.rect(x0, y0, x1, y1, paper)
    c.frame(x0, y0, x1, y1, INK)
    if number is not None:
        c.digit((x0 + x1 - 3) // 2, y0 + 2, number, INK)


def copies_icon(c, collated):
    """Two copies of three pages: collated, two sets each 1, 2, 3; else
    three piles each of two copies of one page."""
    piles = [(1, 2, 3), (1, 2, 3)] if collated else [(1, 1), (2, 2), (3, 3)]
    width = 11 if collated else 9
    gap = (32 - len(piles) * width) // (len(piles) + 1)
    for p, pile in enumerate(piles):
        x0 = gap + p * (width + gap)
        for k, number in enumerate(pile):  # each sheet leaves the number above it in view
            y0 = 2 + k * 8
            small_sheet(c, x0, y0, x0 + width, y0 + 12, number=number)


def overlay_icon(c, index):
    """A page with what is printed over it: a form's frame (1), a
    watermark across it (2), a header and a footer (4)."""
    x0, y0, x1, y1 = 7, 2, 25, 30
    small_sheet(c, x0, y0, x1, y1)
    if index & 1:
        c.frame(x0 + 2, y0 + 6, x1 - 2, y1 - 6, ACCENTS[2])
        c.rect(x0 + 2, y0 + 12, x1 - 2, y0 + 13, ACCENTS[2])
    if index & 2:
        for k in range(2):
            c.line(x0 + 3, y1 - 7 + k, x1 - 4, y0 + 8 + k, ACCENTS[1])
    if index & 4:
        c.rect(x0 + 3, y0 + 2, x1 - 3, y0 + 4, ACCENTS[0])
        c.rect(x0 + 3, y1 - 4, x1 - 3, y1 - 2, ACCENTS[0])


def covers_code(icon_id):
    """(insert kind, separators, back cover, front cover kind, banner) of a
    covers icon: the insert 0 none, 1 blank, 2 printed; the front cover 0
    none, 1 printed, 2 blank."""
    if icon_id <= 24190:
        k = icon_id - 24173
        return k // 6, 0, 0, (k % 6) // 2, k % 2
    k = icon_id - 24191
    insert, rest = divmod(k, 18)
    sheets, rest = divmod(rest, 6)
    sheets += 1
    return insert, sheets // 2, sheets % 2, rest // 2, rest % 2


def covers_icon(c, insert, separators, back, front, banner):
    """The job's sheets fanned out from front (left) to back: the banner
    sheet, the front cover (coloured, printed or blank), the pages with an
    insert (yellow) and a separator (green, with its tab) between them, and
    the back cover."""
    sheets = []
    if banner:
        sheets.append(("banner", PAPER))
    if front:
        sheets.append(("printed" if front == 1 else "blank", COVER_PAPER))
    sheets.append(("printed", PAPER))
    if insert:
        sheets.append(("printed" if insert == 2 else "blank", INSERT_PAPER))
    if separators:
        sheets.append(("tab", TAB_PAPER))
    sheets.append(("printed", PAPER))
    if back:
        sheets.append(("blank", COVER_PAPER))
    w, h = 14, 20
    step = (32 - w - 2) // max(len(sheets) - 1, 1)
    for i in range(len(sheets) - 1, -1, -1):
        kind, paper = sheets[i]
        x0, y0 = 1 + i * step, 2 + i * 8 // len(sheets)
        if kind == "tab":
            c.rect(x0 + w - 4, y0 + 3, x0 + w + 1, y0 + 8, paper)
            c.frame(x0 + w - 4, y0 + 3, x0 + w + 1, y0 + 8, INK)
        small_sheet(c, x0, y0, x0 + w, y0 + h, paper)
        if kind == "printed":
            for y in range(y0 + 3, y0 + h - 2, 3):
                c.rect(x0 + 3, y, x0 + w - 3, y + 1, ACCENTS[0] if y == y0 + 3 else TEXT)
        elif kind == "banner":
            c.rect(x0 + 2, y0 + 2, x0 + w - 2, y0 + 7, BANNER)


def mixed_icon(c, lying):
    """A big sheet with a small one on it, their edges lined up: both
    upright, or both lying."""
    if lying:
        small_sheet(c, 1, 6, 31, 27)
        small_sheet(c, 1, 6, 17, 21, COVER_PAPER)
    else:
        small_sheet(c, 5, 1, 27, 31)
        small_sheet(c, 5, 1, 20, 17, COVER_PAPER)


def fold_icon(c, index):
    """A folded sheet seen edge on, its printed side drawn thick in colour:
    0-1 a big sheet Z-folded to half its length (bound on the left, not),
    2-3 a Z-fold in three, 4-5 a letter fold in three, 6-7 a fold in half
    (each printed inside, outside), 8 several sheets folded in half."""
    ink = ACCENTS[0]
    outside = index % 2 == 1 and index < 8

    def panel(x0, y0, x1, y1, printed_below):
        c.line(x0, y0, x1, y1, INK)
        c.line(x0, y0 + (1 if printed_below else -1), x1, y1 + (1 if printed_below else -1), ink)

    if index < 2:  # half-sheet Z-fold: a long panel, the end folded back and forth
        left = index == 0
        c.rect(2 if left else 20, 9, 12 if left else 30, 24, SHADE)  # the binding
        panel(2, 8, 29, 8, True)
        panel(29, 8, 16, 15, False) if left else panel(2, 8, 16, 15, False)
        panel(16, 15, 29, 22, True) if left else panel(16, 15, 2, 22, True)
    elif index < 4:  # Z: three panels zigzag
        panel(4, 6, 27, 6, not outside)
        c.line(27, 6, 4, 16, INK)
        c.line(27, 7, 4, 17, ink)
        panel(4, 16, 27, 26, outside)
    elif index < 6:  # letter fold: the ends folded in over each other
        panel(4, 24, 27, 24, outside)
        c.line(27, 24, 27, 8, INK)
        panel(27, 8, 4, 8, not outside)
        c.line(4, 8, 4, 16, INK)
        panel(4, 16, 22, 16, outside)
    elif index < 8:  # in half
        panel(4, 8, 27, 8, not outside)
        c.line(27, 8, 27, 24, INK)
        c.line(28, 9, 28, 23, INK)
        panel(4, 24, 27, 24, outside)
    else:  # several sheets in half, nested
        for k in range(3):
            c.line(4, 7 + 3 * k, 27 - 3 * k, 7 + 3 * k, INK)
            c.line(27 - 3 * k, 7 + 3 * k, 27 - 3 * k, 25 - 3 * k, INK)
            c.line(4, 25 - 3 * k, 27 - 3 * k, 25 - 3 * k, INK)
        c.line(4, 16, 15, 16, ink)


def page_icon(c, turn, landscape, accent):
    w, h = c.width, c.height
    x0, y0, x1, y1 = (2, 7, w - 2, h - 7) if landscape else (7, 2, w - 7, h - 2)
    sheet(c, x0, y0, x1 - 2, y1 - 2)
    cx, cy = (x0 + x1 - 2) // 2, (y0 + y1 - 2) // 2
    tip = {0: (0, -1), 1: (1, 0), 2: (0, 1), 3: (-1, 0)}[turn]
    for i in range(6):
        # An arrow: its shaft and its head pointing along `tip`.
        c.put(cx + tip[0] * (i - 3), cy + tip[1] * (i - 3), accent)
        c.put(cx + tip[0] * (i - 3) + tip[1], cy + tip[1] * (i - 3) + tip[0], accent)
    for i in range(4):
        for side in (-1, 1):
            c.put(cx + tip[0] * (3 - i) + side * i * abs(tip[1]), cy + tip[1] * (3 - i) + side * i * abs(tip[0]), accent)


def poster(c, x0, y0, x1, y1, rows, columns, accent, crop, grey=False, mark=2, dash=2):
    """A poster's picture over the sheet (a sun over hills), cut into its
    tiles by dashed lines, with crop marks (`mark` pixels each way) at the
    tiles' corners."""
    sheet(c, x0, y0, x1, y1)
    sky = (150, 150, 150) if grey else (170, 210, 240)
    hill = (100, 100, 100) if grey else (90, 160, 80)
    sun = (200, 200, 200) if grey else (250, 200, 40)
    c.rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, sky)
    w, h = x1 - x0, y1 - y0
    for x in range(x0 + 2, x1 - 2):
        top = y0 + h * 2 // 3 - abs(((x - x0) % (w // 2 + 1)) - w // 4) * h // (2 * w + 1)
        c.rect(x, top, x + 1, y1 - 2, hill)
    c.disc(x0 + w * 2 // 3, y0 + h // 3, max(min(w, h) // 8, 2), sun)
    for i in range(1, columns):
        x = x0 + w * i // columns
        c.line(x, y0 + 1, x, y1 - 2, INK, dash=dash)
    for j in range(1, rows):
        y = y0 + h * j // rows
        c.line(x0 + 1, y, x1 - 2, y, INK, dash=dash)
    if crop:
        for i in range(columns + 1):
            for j in range(rows + 1):
                x, y = x0 + w * i // columns, y0 + h * j // rows
                c.line(x - mark, y, x + mark, y, INK)
                c.line(x, y - mark, x, y + mark, INK)


# ----- Layout pictures, drawn from their codes ----------------------------------

NUP_COUNTS = [1, 2, 4, 6, 8, 9, 16, 32]
NUP_STARTS = [0, 4, 20, 52, 84, 116, 148, 180]


def nup_code(offset):
    """(colour, pages, landscape, order, outline, rotated) of an N-up
    layout picture from its place in the map."""
    colour, rest = divmod(offset, 212)
    block = max(i for i, start in enumerate(NUP_STARTS) if start <= rest)
    count = NUP_COUNTS[block]
    rest -= NUP_STARTS[block]
    per = 2 if count == 1 else 8 if count == 2 else 16
    landscape, rest = divmod(rest, per)
    if count == 1:
        return colour, count, landscape, 0, 0, rest
    order, rest = divmod(rest, 4)
    outline, rotated = divmod(rest, 2)
    if count == 2 and order == 1:
        order = 2  # the two-up orders are N and R
    return colour, count, landscape, order, outline, rotated


# The layout pictures are laid out on a 48 x 36 grid, each step S pixels.
S = 2
LAYOUT_SIZE = (48 * S, 36 * S)


def page_print(c, px0, py0, px1, py1, number, accent, rotated, grey, numbered=True):
    """One page of a layout: its number, a heading bar in its colour and
    lines of text below (above, upside down, when the image is rotated);
    the number is drawn smaller on a small page, and a page too small even
    for that (or not `numbered`) is its colour."""
    scale = S
    digit = number_size(number, scale)
    if px1 - px0 < digit[0] + 4 or py1 - py0 < digit[1] + S + 4:
        scale = 1
        digit = number_size(number, scale)
    if not numbered or px1 - px0 < digit[0] + 1 or py1 - py0 < digit[1] + 2:
        inset = 1 if px1 - px0 >= 4 and py1 - py0 >= 4 else 0
        c.rect(px0 + inset, py0 + inset, max(px1 - inset, px0 + 1), max(py1 - inset, py0 + 1), accent)
        return
    ink = (60, 60, 60) if grey else INK
    dx = (px0 + px1 - digit[0] + 1) // 2
    if not rotated:
        dy = min(py0 + 2, py1 - 1 - digit[1])
        c.number(dx, dy, number, ink, scale=scale)
        bar = dy + digit[1] + 2
        c.rect(px0 + 2, bar, px1 - 2, min(bar + S, py1 - 1), accent)
        lines = range(bar + S + 3, py1 - 2, 3)
    else:
        dy = max(py1 - 2 - digit[1], py0 + 1)
        c.number(dx, dy, number, ink, turned=True, scale=scale)
        bar = dy - 2 - S
        c.rect(px0 + 2, max(bar, py0 + 1), px1 - 2, bar + S, accent)
        lines = range(bar - 3, py0 + 1, -3)
    for n, y in enumerate(lines):
        short = (n % 4 == 3)
        if rotated:
            c.rect(px0 + 2 + ((px1 - px0) // 3 if short else 0), y, px1 - 2, y + 1, TEXT)
        else:
            c.rect(px0 + 2, y, px1 - 2 - ((px1 - px0) // 3 if short else 0), y + 1, TEXT)


def draw_pages(c, x0, y0, x1, y1, count, columns, rows, order, outline, rotated, grey):
    """The pages of an N-up sheet of columns x rows in the job's order (see
    cell_of); numbered all, or none when the last page's number does not
    fit its page."""
    w, h = x1 - x0, y1 - y0
    last = number_size(count, 1)
    numbered = w // columns - 2 >= last[0] + 1 and h // rows - 2 >= last[1] + 2
    for number in range(1, count + 1):
        cell = cell_of(number - 1, columns, rows, order)
        i, j = cell % columns, cell // columns
        px0, py0 = x0 + w * i // columns + 1, y0 + h * j // rows + 1
        px1, py1 = x0 + w * (i + 1) // columns - 1, y0 + h * (j + 1) // rows - 1
        if outline:
            c.frame(px0 - 1, py0 - 1, px1 + 1, py1 + 1, INK)
        accent = GREYS[number % 5] if grey else ACCENTS[number % 5]
        page_print(c, px0, py0, px1, py1, number, accent, rotated, grey, numbered)


def layout_sheet(c, landscape):
    """The sheet of a layout picture: upright or lying."""
    box = (4 * S, 3 * S, 43 * S, 32 * S) if landscape else (12 * S, 1 * S, 36 * S, 34 * S)
    sheet(c, *box)
    return box


def draw_nup(offset):
    c = Canvas(*LAYOUT_SIZE)
    colour, count, landscape, order, outline, rotated = nup_code(offset)
    # The sheet as the job turns it: two, six, eight and thirty-two pages
    # lie side by side along its long edge.
    lying = bool(landscape) != (count in SIDE_BY_SIDE)
    x0, y0, x1, y1 = layout_sheet(c, lying)
    columns, rows = nup_grid(count, lying)
    draw_pages(c, x0 + 2 * S, y0 + 2 * S, x1 - 2 * S, y1 - 2 * S, count, columns, rows, order, outline, rotated,
               grey=colour == 1)
    return c


def spread(c, landscape):
    """An open booklet's sheet with its spine: (top, height)."""
    h = (22 if landscape else 30) * S
    y0 = (LAYOUT_SIZE[1] - h) // 2
    sheet(c, 3 * S, y0, 45 * S, y0 + h)
    return y0, h


def draw_booklet(offset):
    """The first sheet of a booklet as the job prints it: turned against
    its pages (a lying sheet for upright pages, an upright one for lying
    pages), a page on each half, the fold between them (a line when the
    booklet is folded, dashed when not) with its staples; the first page,
    numbered, on the half after the binding edge (the right, or the lower,
    half when it binds on the left or the top), the last on the other."""
    c = Canvas(*LAYOUT_SIZE)
    grey = offset & 128
    landscape = offset & 64
    finishing = offset & 32
    right = offset & 16
    staple = offset & 4
    rotated = offset & 2
    outline = offset & 1
    lying = not landscape
    x0, y0, x1, y1 = layout_sheet(c, lying)
    if lying:
        middle = (x0 + x1) // 2
        halves = [(x0 + S, y0 + S, middle - S, y1 - S), (middle + S, y0 + S, x1 - S, y1 - S)]
        c.line(middle, y0 + 1, middle, y1 - 2, INK, dash=0 if finishing else 3)
    else:
        middle = (y0 + y1) // 2
        halves = [(x0 + S, y0 + S, x1 - S, middle - S), (x0 + S, middle + S, x1 - S, y1 - S)]
        c.line(x0 + 1, middle, x1 - 2, middle, INK, dash=0 if finishing else 3)
    for side, (px0, py0, px1, py1) in enumerate(halves):
        first = (side == 1) != bool(right)
        accent = GREYS[1] if grey else ACCENTS[1]
        if outline:
            c.frame(px0 - 1, py0 - 1, px1 + 1, py1 + 1, INK)
        page_print(c, px0, py0, px1, py1, 1, accent, rotated, grey, numbered=first)
        if not first:  # the last page: its print without a number
            c.rect(px0, py0, px1, py1, PAPER)
            printed(c, px0, py0, px1, py1, accent, turned=bool(rotated))
    if staple:
        for k in (1, 3):
            if lying:
                y = y0 + (y1 - y0) * k // 4
                c.rect(middle - 1, y - 2 * S, middle + 2, y + 2 * S, STEEL)
                c.rect(middle - 1, y - 2 * S, middle + 2, y - 2 * S + 1, HOLE)
                c.rect(middle - 1, y + 2 * S - 1, middle + 2, y + 2 * S, HOLE)
            else:
                x = x0 + (x1 - x0) * k // 4
                c.rect(x - 2 * S, middle - 1, x + 2 * S, middle + 2, STEEL)
                c.rect(x - 2 * S, middle - 1, x - 2 * S + 1, middle + 2, HOLE)
                c.rect(x + 2 * S - 1, middle - 1, x + 2 * S, middle + 2, HOLE)
    return c


def draw_fold(two):
    """A printed sheet with its fold line (one, or the two of a tri-fold)."""
    c = Canvas(*LAYOUT_SIZE)
    x0, y0, x1, y1 = layout_sheet(c, True)
    parts = 3 if two else 2
    for i in range(parts):
        px0, px1 = x0 + (x1 - x0) * i // parts, x0 + (x1 - x0) * (i + 1) // parts
        printed(c, px0 + S, y0 + S, px1 - S, y1 - S, ACCENTS[i])
    for i in range(1, parts):
        x = x0 + (x1 - x0) * i // parts
        c.line(x, y0 + 1, x, y1 - 2, INK, dash=3)
    return c


def draw_booklet_nup(offset):
    """A booklet spread whose pages each hold 2, 4, 8 or 16 smaller pages."""
    if offset < 24:
        count, order, k = 0, (offset // 12) * 2, offset % 12
    else:
        count, rest = divmod(offset - 24, 48)
        count += 1
        order, k = divmod(rest, 12)
    landscape, rest = divmod(k, 6)
    outline = rest % 2
    c = Canvas(*LAYOUT_SIZE)
    y0, h = spread(c, landscape)
    c.line(24 * S, y0, 24 * S, y0 + h - 1, INK)
    pages = [2, 4, 8, 16][count]
    columns, rows = NUP_GRID[pages]
    for x0 in (5 * S, 26 * S):
        draw_pages(c, x0, y0 + 2 * S, x0 + 17 * S, y0 + h - 2 * S, pages, columns, rows, order, outline, False,
                   grey=False)
    return c


POSTER_TILES = {2: (2, 2), 3: (3, 3), 4: (4, 4), 12: (1, 2), 13: (1, 3), 14: (1, 4)}


def draw_poster(offset):
    colour, rest = divmod(offset, 40)
    landscape, t = divmod(rest, 20)
    if t < 12:
        tiles, crop = [2, 3, 4][t // 4], (t % 4) // 2
    elif t < 16:
        tiles, crop = 12, (t - 12) // 2
    else:
        tiles, crop = (13 if t < 18 else 14), 0
    rows, columns = POSTER_TILES[tiles]
    if landscape:
        rows, columns = columns, rows
    c = Canvas(*LAYOUT_SIZE)
    x0, y0, x1, y1 = (4 * S, 3 * S, 43 * S, 32 * S) if landscape else (12 * S, 1 * S, 36 * S, 34 * S)
    poster(c, x0, y0, x1, y1, rows, columns, None, crop=bool(crop), grey=colour == 1, mark=2 * S, dash=3)
    return c


LAYOUTS = [
    (14000, 14167, draw_booklet_nup),
    (21000, 21079, draw_poster),
    (40028, 40283, draw_booklet),
    (40300, 40723, draw_nup),
]


def pattern_pixel(x, y):
    return (236, 236, 236) if (x // 4 + y // 4) % 2 == 0 else (224, 224, 224)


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
    layouts = {first: draw for first, _, draw in LAYOUTS}
    for first, last, width, height in FAMILIES:
        for part_id in range(first, last + 1):
            if first == 23804:
                width, height = STAPLE_PARTS[part_id][:2]
            elif first == 23822:
                width, height = PUNCH_PARTS[part_id][:2]
            elif sheet_print(part_id) is not None:
                width, height = (96, 72) if sheet_print(part_id)[0] else (72, 96)
            booklet = booklet_part(part_id) if first == 23834 else None
            if booklet is not None:
                yield part_id, booklet.bitmap()
            elif first == 40028 and part_id >= 40284:
                yield part_id, draw_fold(part_id == 40285).bitmap8()
            elif first in layouts:
                yield part_id, layouts[first](part_id - first).bitmap8()
            else:
                yield part_id, draw_part(part_id, first, width, height).bitmap()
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
