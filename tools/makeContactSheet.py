#!/usr/bin/env python3
"""Draws docs/sprites.png: every sprite of the six sets, enlarged, and mock
boards that show how the squares and frame tiles join.

Run from anywhere: python3 tools/makeContactSheet.py
It reads the sprite bytes from src/screen/sprites.cpp, so the sheet shows what
the game draws; run tools/makeSprites.py first after changing the art.

Pixels are drawn as tall as a 4:3 monitor shows them: a pixel of the 640 x 350
mode is 1.37 times as tall as it is wide and one of the 640 x 200 mode 2.4
times, so the sprites are drawn 3 x 4 (EGA/VGA) and 3 x 7 (CGA) sheet pixels a
pixel and the mock boards 2 wide by 2.74 or 4.8 tall.
"""

import os
import re
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))

# The default palette of the 16-colour mode, as far as the sprites use it, and
# the CGA foreground; everything else on the sheet is its own colour.
EGA_RGB = {0: (0x00, 0x00, 0x00), 7: (0xAA, 0xAA, 0xAA), 8: (0x55, 0x55, 0x55),
           9: (0x55, 0x55, 0xFF), 11: (0x55, 0xFF, 0xFF), 15: (0xFF, 0xFF, 0xFF)}
CGA_RGB = {0: (0x00, 0x00, 0x00), 1: (0xFF, 0xFF, 0xFF)}
BACKGROUND = (0x8E, 0x86, 0x7A)
INK = (0x20, 0x1C, 0x18)

# array, width in pixels, height in pixels, planes, sprite names
BOARD = ['EMPTY', 'WHITE', 'BLACK', 'BLOCKED', 'MARK']
MENU = ['TILE 0', 'TILE 1', 'TILE 2', 'CORNER']
SETS = {
    'EGA_LARGE_SPRITES': (48, 38, 4, BOARD),
    'EGA_SMALL_SPRITES': (24, 18, 4, BOARD),
    'CGA_LARGE_SPRITES': (48, 22, 1, BOARD),
    'CGA_SMALL_SPRITES': (24, 10, 1, BOARD),
    'EGA_MENU_SPRITES': (24, 18, 4, MENU),
    'CGA_MENU_SPRITES': (24, 10, 1, MENU),
}

# A 5 x 7 face for the labels, one string a glyph row, '#' inked.
FONT = {
    ' ': '..... ..... ..... ..... ..... ..... .....',
    'A': '.###. #...# #...# ##### #...# #...# #...#',
    'B': '####. #...# #...# ####. #...# #...# ####.',
    'C': '.###. #...# #.... #.... #.... #...# .###.',
    'D': '####. #...# #...# #...# #...# #...# ####.',
    'E': '##### #.... #.... ####. #.... #.... #####',
    'F': '##### #.... #.... ####. #.... #.... #....',
    'G': '.###. #...# #.... #.### #...# #...# .####',
    'H': '#...# #...# #...# ##### #...# #...# #...#',
    'I': '.###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.',
    'K': '#...# #..#. #.#.. ##... #.#.. #..#. #...#',
    'L': '#.... #.... #.... #.... #.... #.... #####',
    'M': '#...# ##.## #.#.# #.#.# #...# #...# #...#',
    'N': '#...# ##..# #.#.# #..## #...# #...# #...#',
    'O': '.###. #...# #...# #...# #...# #...# .###.',
    'P': '####. #...# #...# ####. #.... #.... #....',
    'Q': '.###. #...# #...# #...# #.#.# #..#. .##.#',
    'R': '####. #...# #...# ####. #.#.. #..#. #...#',
    'S': '.###. #...# #.... .###. ....# #...# .###.',
    'T': '##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..',
    'U': '#...# #...# #...# #...# #...# #...# .###.',
    'V': '#...# #...# #...# #...# #...# .#.#. ..#..',
    'W': '#...# #...# #...# #.#.# #.#.# ##.## #...#',
    'X': '#...# #...# .#.#. ..#.. .#.#. #...# #...#',
    'Y': '#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..',
    '0': '.###. #...# #..## #.#.# ##..# #...# .###.',
    '1': '..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.',
    '2': '.###. #...# ....# ...#. ..#.. .#... #####',
    '3': '####. ....# ....# .###. ....# ....# ####.',
    '4': '...#. ..##. .#.#. #..#. ##### ...#. ...#.',
    '5': '##### #.... ####. ....# ....# #...# .###.',
    '6': '.###. #.... #.... ####. #...# #...# .###.',
    '7': '##### ....# ...#. ..#.. .#... .#... .#...',
    '8': '.###. #...# #...# .###. #...# #...# .###.',
    '9': '.###. #...# #...# .#### ....# ....# .###.',
    '(': '...#. ..#.. .#... .#... .#... ..#.. ...#.',
    ')': '.#... ..#.. ...#. ...#. ...#. ..#.. .#...',
    '-': '..... ..... ..... .###. ..... ..... .....',
    ',': '..... ..... ..... ..... ..... ..#.. .#...',
    ':': '..... ..#.. ..#.. ..... ..#.. ..#.. .....',
    '.': '..... ..... ..... ..... ..... ..... ..#..',
}
TEXT_SCALE = 2


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(bytes(BACKGROUND) * (width * height))

    def fill(self, x, y, w, h, rgb):
        row = bytes(rgb) * w
        for yy in range(y, y + h):
            start = (yy * self.width + x) * 3
            self.pixels[start:start + 3 * w] = row

    def text(self, x, y, string):
        for char in string:
            for gy, line in enumerate(FONT[char].split()):
                for gx, cell in enumerate(line):
                    if cell == '#':
                        self.fill(x + gx * TEXT_SCALE, y + gy * TEXT_SCALE, TEXT_SCALE,
                                  TEXT_SCALE, INK)
            x += 6 * TEXT_SCALE

    def png(self):
        raw = b''.join(b'\0' + bytes(self.pixels[y * self.width * 3:(y + 1) * self.width * 3])
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


TEXT_HEIGHT = 7 * TEXT_SCALE


def readSets():
    """The arrays of src/screen/sprites.cpp, as lists of bytes."""
    with open(os.path.join(ROOT, 'src', 'screen', 'sprites.cpp'), encoding='ascii') as f:
        source = f.read()
    source = re.sub(r'//[^\n]*', '', source)
    sets = {}
    for name, body in re.findall(r'const uint8_t (\w+)\[[^\]]*\] = \{([^}]*)\}', source):
        sets[name] = [int(v, 16) for v in re.findall(r'0x([0-9A-Fa-f]{2})', body)]
    return sets


def sprites(data, width, height, planes, count):
    """Each sprite of a set as rows of colour indices."""
    rowBytes = width // 8
    size = rowBytes * height * planes
    out = []
    for n in range(count):
        block = data[n * size:(n + 1) * size]
        rows = []
        for y in range(height):
            row = []
            for x in range(width):
                colour = 0
                for p in range(planes):
                    byte = block[p * rowBytes * height + y * rowBytes + x // 8]
                    colour |= ((byte >> (7 - x % 8)) & 1) << p
                row.append(colour)
            rows.append(row)
        out.append(rows)
    return out


def drawSprite(canvas, x, y, sprite, sx, sy, palette):
    """Draws a sprite sx by sy sheet pixels a pixel; fractional sizes round each
    pixel's edges to the nearest sheet pixel."""
    for row, line in enumerate(sprite):
        top, bottom = y + round(row * sy), y + round((row + 1) * sy)
        for column, colour in enumerate(line):
            left, right = x + round(column * sx), x + round((column + 1) * sx)
            canvas.fill(left, top, right - left, bottom - top, palette[colour])


def drawGrid(canvas, x, y, grid, tiles, w, h, sx, sy, palette, blank=None):
    """Cells abutting with no gap, as the renderer places them; cells numbered
    -1 are left in the colour blank."""
    for r, line in enumerate(grid):
        for c, n in enumerate(line):
            left, top = x + round(c * w * sx), y + round(r * h * sy)
            if n >= 0:
                drawSprite(canvas, left, top, tiles[n], sx, sy, palette)
            else:
                canvas.fill(left, top, round((c + 1) * w * sx) - round(c * w * sx),
                            round((r + 1) * h * sy) - round(r * h * sy), blank)


def parseBoard(text):
    code = {'.': 0, 'W': 1, 'B': 2, '#': 3, '*': 4}
    return [[code[ch] for ch in line] for line in text.split()]


# The 8 x 8 start position with the mark on a legal square, a blocked pair and
# a lone blocked square.
BOARD_8 = parseBoard('''
    ........ ........ ..B..W.. ...WB*.. ...BW... ..W..B.. ##...... ......#.''')
PATCH_3 = parseBoard('W.B #*. BW.')
# Frame tiles as the menu frame lays them: edges around an empty middle, the
# corner tile in the corners.
FRAME = [[3, 0, 2, 1, 0, 1, 2, 3], [1, -1, -1, -1, -1, -1, -1, 2], [2, -1, -1, -1, -1, -1, -1, 0],
         [0, -1, -1, -1, -1, -1, -1, 1], [3, 2, 0, 0, 1, 2, 1, 3]]


def main():
    data = readSets()
    missing = [name for name in SETS if name not in data]
    if missing:
        print('makeContactSheet: not in sprites.cpp: %s' % ', '.join(missing), file=sys.stderr)
        return 1
    art = {}
    for name, (w, h, planes, names) in SETS.items():
        art[name] = sprites(data[name], w, h, planes, len(names))

    margin, gap = 24, 16
    ega = (EGA_RGB, 2, 2 * 640 / 350 * 3 / 4)
    cga = (CGA_RGB, 2, 2 * 640 / 200 * 3 / 4)
    # A group is (label, items), an item (width, height, name, draw); the sheet
    # is rows of groups, EGA/VGA on the left and CGA on the right.
    groups = {}
    for name, (w, h, planes, names) in SETS.items():
        palette, sx, sy = (EGA_RGB, 3, 4) if planes == 4 else (CGA_RGB, 3, 7)
        items = []
        for n, sprite in enumerate(art[name]):
            items.append((w * sx, h * sy, names[n],
                          lambda c, x, y, s=sprite, sx=sx, sy=sy, p=palette:
                          drawSprite(c, x, y, s, sx, sy, p)))
        label = '%s  %dX%d' % (name.replace('_', ' '), w, h)
        groups[name] = (label, items)

    def board(grid, setName, kind, name, blank=None):
        w, h = SETS[setName][:2]
        palette, sx, sy = kind
        return (round(len(grid[0]) * w * sx), round(len(grid) * h * sy), name,
                lambda c, x, y: drawGrid(c, x, y, grid, art[setName], w, h, sx, sy, palette,
                                         blank))

    for title, kind in (('EGA', ega), ('CGA', cga)):
        groups[title + ' BOARD'] = ('%s MOCK BOARD, 8X8' % title, [
            board(BOARD_8, title + '_LARGE_SPRITES', kind, 'START, MARK, BLOCKED SQUARES')])
        groups[title + ' FRAME'] = ('%s SMALL CELLS AND MENU FRAME' % title, [
            board(PATCH_3, title + '_SMALL_SPRITES', kind, 'SMALL'),
            board(FRAME, title + '_MENU_SPRITES', kind, 'FRAME', (0, 0, 0))])
    rows = [[groups['EGA_' + kind + '_SPRITES'], groups['CGA_' + kind + '_SPRITES']]
            for kind in ('LARGE', 'SMALL', 'MENU')]
    rows += [[groups['EGA BOARD'], groups['CGA BOARD']], [groups['EGA FRAME'], groups['CGA FRAME']]]

    caption = TEXT_HEIGHT + 6

    def groupWidth(items):
        return sum(max(i[0], len(i[2]) * 6 * TEXT_SCALE) for i in items) + gap * (len(items) - 1)

    column = max(groupWidth(items) for row in rows for _, items in row[:1])
    width = margin * 3 + column + max(groupWidth(items) for row in rows for _, items in row[1:])
    height = margin + caption + gap + sum(caption * 2 + gap * 2 + max(i[1] for _, items in row for i in items)
                          for row in rows)
    canvas = Canvas(width, height)
    canvas.text(margin, margin, 'PIXELS AS A 4:3 MONITOR SHOWS THEM. SPRITES: EGA 3X4, CGA 3X7. '
                'BOARDS: EGA 2X2.7, CGA 2X4.8.')
    y = margin + caption + gap
    for row in rows:
        for g, (label, items) in enumerate(row):
            x = margin + g * (column + margin)
            canvas.text(x, y, label)
            for w, h, name, draw in items:
                draw(canvas, x, y + caption)
                canvas.text(x, y + caption + h + 4, name)
                x += max(w, len(name) * 6 * TEXT_SCALE) + gap
        y += caption * 2 + gap * 2 + max(i[1] for _, items in row for i in items)
    target = os.path.join(ROOT, 'docs', 'sprites.png')
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, 'wb') as f:
        f.write(canvas.png())
    print('makeContactSheet: wrote %s, %d x %d' % (os.path.relpath(target, ROOT), width, height))
    return 0


if __name__ == '__main__':
    sys.exit(main())
