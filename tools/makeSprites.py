#!/usr/bin/env python3
"""Turns the pixel art of data/sprites/*.txt into src/screen/sprites.cpp.

Run from anywhere: python3 tools/makeSprites.py
The build does not run it; the generated file is kept in the tree.
With --check it writes nothing and fails when sprites.cpp is not what the art
makes (the file it writes is already in the form clang-format keeps).

A sprite file holds comment lines (#), its legend as lines "colour CHAR INDEX
name...", and its sprites in order, each under a line naming it and drawn one
character a pixel, one line a pixel row (rows are read as pixels even where
they begin with #).

Byte layouts: CGA sprites are their pixel rows top to bottom, each row its bytes
left to right, bit 7 the leftmost pixel, a 1 bit lit. EGA/VGA sprites are four
such blocks, plane 0 to plane 3, bit p of a pixel's colour index in plane p.
A set is its sprites back to back.
"""

import os
import shutil
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
BOARD = ['SPRITE_EMPTY', 'SPRITE_WHITE', 'SPRITE_BLACK', 'SPRITE_BLOCKED', 'SPRITE_MARK']
MENU = ['tile 0', 'tile 1', 'tile 2', 'MENU_CORNER']

# file, array, width in pixels, height in pixels, planes, sprite names
SETS = [
    ('egaLarge.txt', 'EGA_LARGE_SPRITES', 48, 38, 4, BOARD),
    ('egaSmall.txt', 'EGA_SMALL_SPRITES', 24, 18, 4, BOARD),
    ('cgaLarge.txt', 'CGA_LARGE_SPRITES', 48, 22, 1, BOARD),
    ('cgaSmall.txt', 'CGA_SMALL_SPRITES', 24, 10, 1, BOARD),
    ('egaMenu.txt', 'EGA_MENU_SPRITES', 24, 18, 4, MENU),
    ('cgaMenu.txt', 'CGA_MENU_SPRITES', 24, 10, 1, MENU),
]


class ArtError(Exception):
    pass


def readSet(path, width, height, planes, names):
    """Returns the sprites of one file as lists of rows of colour indices."""
    legend = {}
    sprites = []
    current = None
    with open(path, encoding='ascii') as f:
        lines = f.read().splitlines()
    for number, line in enumerate(lines, 1):
        where = '%s:%d' % (os.path.relpath(path, ROOT), number)
        if current is not None and len(current) < height:
            if not line:
                raise ArtError('%s: %s has %d rows, not %d' % (where, names[len(sprites) - 1],
                                                              len(current), height))
            if len(line) != width:
                raise ArtError('%s: row is %d pixels wide, not %d' % (where, len(line), width))
            unknown = set(line) - set(legend)
            if unknown:
                raise ArtError('%s: characters not in the legend: %s' %
                               (where, ''.join(sorted(unknown))))
            current.append([legend[c] for c in line])
            continue
        if not line.strip() or line.startswith('#'):
            continue
        if line.startswith('colour '):
            parts = line.split()
            if len(parts) < 3 or len(parts[1]) != 1 or not parts[2].isdigit():
                raise ArtError('%s: legend line is "colour CHAR INDEX name"' % where)
            index = int(parts[2])
            if index >= 1 << planes:
                raise ArtError('%s: colour %d does not fit %d plane(s)' % (where, index, planes))
            legend[parts[1]] = index
            continue
        if len(sprites) < len(names) and line == names[len(sprites)]:
            current = []
            sprites.append(current)
            continue
        raise ArtError('%s: expected %s' % (where, names[len(sprites)] if len(sprites) < len(names)
                                            else 'nothing after the last sprite'))
    if len(sprites) != len(names):
        raise ArtError('%s: has %d sprites, not %d' % (path, len(sprites), len(names)))
    for name, sprite in zip(names, sprites):
        if len(sprite) != height:
            raise ArtError('%s: %s has %d rows, not %d' % (path, name, len(sprite), height))
    return sprites


def spriteBytes(sprite, planes):
    """The bytes of one sprite: each plane's rows of bytes, bit 7 leftmost."""
    out = []
    for plane in range(planes):
        for row in sprite:
            for start in range(0, len(row), 8):
                byte = 0
                for pixel in row[start:start + 8]:
                    byte = (byte << 1) | ((pixel >> plane) & 1)
                out.append(byte)
    return out


def render(sets):
    lines = [
        '// generated; do not edit.',
        '// Made by tools/makeSprites.py from the pixel art in data/sprites/*.txt;',
        '// change the art there and run python3 tools/makeSprites.py to make it again.',
        '#include "screen/sprites.h"',
        '',
    ]
    for (fileName, array, width, height, planes, names), sprites in sets:
        rowBytes = width // 8
        lines.append('// %s, from data/sprites/%s.' % (array, fileName))
        lines.append('const uint8_t %s[%d * %d] = {' % (array, len(names), rowBytes * height * planes))
        for name, sprite in zip(names, sprites):
            data = spriteBytes(sprite, planes)
            for plane in range(planes):
                label = name if planes == 1 else '%s, plane %d' % (name, plane)
                lines.append('    // %s' % label)
                block = data[plane * rowBytes * height:(plane + 1) * rowBytes * height]
                for row in range(height):
                    part = block[row * rowBytes:(row + 1) * rowBytes]
                    bits = ''.join('#' if b >> (7 - i) & 1 else '.' for b in part for i in range(8))
                    lines.append('    %s  // %s' % (' '.join('0x%02X,' % b for b in part), bits))
        lines.append('};')
        lines.append('')
    return '\n'.join(lines)


def main():
    sets = []
    try:
        for entry in SETS:
            fileName, _, width, height, planes, names = entry
            sets.append((entry, readSet(os.path.join(ROOT, 'data', 'sprites', fileName), width,
                                        height, planes, names)))
    except (ArtError, OSError) as error:
        print('makeSprites: %s' % error, file=sys.stderr)
        return 1
    target = os.path.join(ROOT, 'src', 'screen', 'sprites.cpp')
    text = render(sets)
    if '--check' in sys.argv[1:]:
        with open(target, encoding='ascii') as f:
            if f.read() != text:
                print('makeSprites: %s is not what data/sprites makes; run tools/makeSprites.py'
                      % os.path.relpath(target, ROOT), file=sys.stderr)
                return 1
        print('makeSprites: %s is up to date' % os.path.relpath(target, ROOT))
        return 0
    with open(target, 'w', encoding='ascii') as f:
        f.write(text)
    formatter = shutil.which('clang-format')
    if formatter:
        subprocess.run([formatter, '-i', target], check=True)
        with open(target, encoding='ascii') as f:
            if f.read() != text:
                print('makeSprites: clang-format changed %s; make render() emit its form'
                      % os.path.relpath(target, ROOT), file=sys.stderr)
                return 1
    total = sum(len(names) * width // 8 * height * planes
                for (_, _, width, height, planes, names), _ in sets)
    print('makeSprites: wrote %s, %d bytes of sprites' % (os.path.relpath(target, ROOT), total))
    return 0


if __name__ == '__main__':
    sys.exit(main())
