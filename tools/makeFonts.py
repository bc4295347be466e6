#!/usr/bin/env python3
"""Makes src/pc/fonts.cpp: the code page 437 glyphs at 8x8, 8x14 and 8x16.

The glyphs come from Debian's console-setup-linux VGA fonts, looked up through
each font's Unicode table with the code page table in src/pc/codePage437.cpp.
Where a font lacks a character, or carries a wrong or shared glyph for it, the
glyph drawn in data/fonts/extraGlyphs.txt takes its place.

Run from anywhere: python3 tools/makeFonts.py
With --check it writes nothing and fails when fonts.cpp is not what the fonts
and the drawn glyphs make.
Needs the console-setup-linux package and clang-format (to check the output).
"""

import gzip
import os
import re
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = "console-setup-linux"
FONT_DIR = "/usr/share/consolefonts"
FONT_FILES = {8: "Uni2-VGA8.psf.gz", 14: "Uni2-VGA14.psf.gz", 16: "Uni2-VGA16.psf.gz"}
SIZES = (8, 14, 16)
CODE_PAGE = os.path.join(ROOT, "src", "pc", "codePage437.cpp")
EXTRA = os.path.join(ROOT, "data", "fonts", "extraGlyphs.txt")
OUTPUT = os.path.join(ROOT, "src", "pc", "fonts.cpp")

# Code 0 draws nothing, and the no-break space looks like a space.
BLANK_CODES = (0x00, 0x20, 0xFF)
# Comment names for codes that cannot stand for themselves (a backslash would
# continue a line comment).
NAMES = {0x00: "blank", 0x20: "space", 0x5C: "backslash", 0xFF: "no-break space"}


def fail(message):
    sys.exit("makeFonts: " + message)


def read_code_page():
    text = open(CODE_PAGE, encoding="utf-8").read()
    match = re.search(r"CP437_UNICODE\[256\]\s*=\s*\{(.*?)\};", text, re.S)
    if not match:
        fail("no CP437_UNICODE table in " + CODE_PAGE)
    body = re.sub(r"//[^\n]*", "", match.group(1))
    values = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]+)", body)]
    if len(values) != 256:
        fail("CP437_UNICODE has %d entries, not 256" % len(values))
    return values


def read_psf(path):
    """Returns (height, glyphs, unicode lists per glyph) of a PSF1 or PSF2 font."""
    data = gzip.open(path).read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        offset, size, width = 4, height, 8
        has_table = bool(mode & 0x06)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, offset, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        has_table = bool(flags & 0x01)
    else:
        fail(path + " is not a PSF font")
    if width != 8 or size != height:
        fail("%s is %dx%d, not 8 pixels wide" % (path, width, height))
    glyphs = [data[offset + g * size : offset + (g + 1) * size] for g in range(count)]
    if not has_table:
        fail(path + " has no Unicode table")
    table = data[offset + count * size :]
    chars = [[] for _ in range(count)]
    glyph, pos, in_sequence = 0, 0, False
    if data[:2] == b"\x36\x04":
        while glyph < count and pos + 1 < len(table):
            (u,) = struct.unpack_from("<H", table, pos)
            pos += 2
            if u == 0xFFFF:
                glyph, in_sequence = glyph + 1, False
            elif u == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                chars[glyph].append(u)
    else:
        for entry in table.split(b"\xff")[:count]:
            single = entry.split(b"\xfe")[0].decode("utf-8")
            chars[glyph].extend(ord(c) for c in single)
            glyph += 1
    return height, glyphs, chars


def font_glyphs(path, size, unicode):
    """Glyph rows for each code the font draws as its own character.

    A glyph whose Unicode list names several code page 437 characters stands
    for the first of them only: the others are merely approximated by it (the
    fonts draw double box lines with single ones, for example).
    """
    height, glyphs, chars = read_psf(path)
    if height != size:
        fail("%s is %d lines high, not %d" % (path, height, size))
    wanted = set(unicode)
    owner = {}
    for g, us in enumerate(chars):
        mine = [u for u in us if u in wanted]
        for u in us:
            if u not in owner:
                owner[u] = (g, mine[0] if mine else u)
    found = {}
    for code, u in enumerate(unicode):
        if u in owner and owner[u][1] == u:
            found[code] = list(glyphs[owner[u][0]])
    return found


def read_extra(unicode):
    """Parses the drawn glyphs: a header 'CODE CHAR 8xH...' then the art, one
    column of 8 characters a size, side by side, a space between them."""
    drawn = {}
    lines = open(EXTRA, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip() or line.startswith("#"):
            continue
        where = "%s:%d" % (os.path.relpath(EXTRA, ROOT), i)
        parts = line.split()
        if len(parts) < 3 or not re.fullmatch(r"[0-9A-F]{2}", parts[0]):
            fail(where + ": expected 'CODE CHAR 8xH...', got " + repr(line))
        code = int(parts[0], 16)
        if parts[1] != chr(unicode[code]):
            fail("%s: code %02X is %s, not %s" % (where, code, chr(unicode[code]), parts[1]))
        sizes = []
        for p in parts[2:]:
            if p not in ("8x8", "8x14", "8x16"):
                fail(where + ": unknown size " + p)
            sizes.append(int(p[2:]))
        if code in drawn or len(set(sizes)) != len(sizes):
            fail(where + ": code %02X drawn twice" % code)
        rows = {n: [] for n in sizes}
        for r in range(max(sizes)):
            if i >= len(lines):
                fail(where + ": art ends early")
            art = lines[i].ljust(9 * len(sizes))
            i += 1
            for k, n in enumerate(sizes):
                cell = art[9 * k : 9 * k + 8]
                if r >= n:
                    if cell.strip():
                        fail("%s: 8x%d art is %d rows high" % (where, n, r + 1))
                    continue
                if not re.fullmatch(r"[#.]{8}", cell):
                    fail("%s: bad art row %r" % (where, cell))
                rows[n].append(sum(0x80 >> b for b, c in enumerate(cell) if c == "#"))
        drawn[code] = rows
    return drawn


def label(code, unicode):
    return "%02X %s" % (code, NAMES.get(code) or chr(unicode[code]))


def build(unicode, drawn):
    fonts, lacking, replaced = {}, {}, {}
    for n in SIZES:
        found = font_glyphs(os.path.join(FONT_DIR, FONT_FILES[n]), n, unicode)
        font = []
        lacking[n], replaced[n] = [], []
        for code in range(256):
            if code in drawn and n in drawn[code]:
                rows = drawn[code][n]
                if code not in found:
                    lacking[n].append(code)
                elif rows == found[code]:
                    fail("%02X 8x%d is drawn as the font already has it" % (code, n))
                else:
                    replaced[n].append(code)
            elif code in (0x00, 0xFF):
                rows = [0] * n
            elif code in found:
                rows = found[code]
            else:
                fail("the 8x%d font lacks %s: draw it in %s" % (n, label(code, unicode), EXTRA))
            font.append(rows)
        check(font, n, unicode)
        fonts[n] = font
    return fonts, lacking, replaced


def check(font, n, unicode):
    """Every character must be told apart by its look: the text dump of a
    graphics screen reads the characters back from their pixels."""
    seen = {}
    for code, rows in enumerate(font):
        blank = not any(rows)
        if blank != (code in BLANK_CODES):
            fail("8x%d %s is %sblank" % (n, label(code, unicode), "" if blank else "not "))
        if blank:
            continue
        key = bytes(rows)
        if key in seen:
            fail(
                "8x%d %s looks the same as %s"
                % (n, label(code, unicode), label(seen[key], unicode))
            )
        seen[key] = code


def package_version():
    out = subprocess.run(
        ["dpkg-query", "-W", "-f=${Version}", PACKAGE], capture_output=True, text=True
    )
    if out.returncode != 0 or not out.stdout:
        fail(PACKAGE + " is not installed")
    return out.stdout


def codes(list_, unicode):
    return " ".join(chr(unicode[c]) for c in list_) or "none"


def render(fonts, lacking, replaced, unicode, version):
    out = [
        "// generated; do not edit. Make it again with: python3 tools/makeFonts.py",
        "// From Debian's %s %s: %s/%s," % (PACKAGE, version, FONT_DIR, FONT_FILES[8]),
        "// %s and %s, each character taken through the font's Unicode table"
        % (FONT_FILES[14], FONT_FILES[16]),
        "// by its code page 437 meaning (src/pc/codePage437.cpp). Glyphs drawn for this",
        "// program (data/fonts/extraGlyphs.txt) stand in where a font lacks a character",
        "// or draws it wrongly; provenance and licence: docs/fonts.md.",
    ]
    for n in SIZES:
        drawn = codes(lacking[n] + replaced[n], unicode).split()
        for start in range(0, len(drawn), 30):
            lead = "// Drawn at 8x%d:" % n if start == 0 else "//" + " " * (13 + len(str(n)))
            out.append(lead + " " + " ".join(drawn[start : start + 30]))
    out += ["", '#include "pc/fonts.h"']
    for n in SIZES:
        out += ["", "const uint8_t FONT_8X%d[256 * %d] = {" % (n, n)]
        for code, rows in enumerate(fonts[n]):
            # Taller glyphs take two lines so that every line keeps its note
            # within the column limit.
            half = n // 2 if n > 8 else n
            for start in range(0, n, half):
                values = ", ".join("0x%02X" % b for b in rows[start : start + half]) + ","
                note = label(code, unicode)
                if half < n:
                    note += " rows %d-%d" % (start, start + half - 1)
                out.append("    %s  // %s" % (values, note))
        out.append("};")
    return "\n".join(out) + "\n"


def main():
    unicode = read_code_page()
    drawn = read_extra(unicode)
    fonts, lacking, replaced = build(unicode, drawn)
    text = render(fonts, lacking, replaced, unicode, package_version())
    formatted = subprocess.run(
        ["clang-format", "--assume-filename=" + OUTPUT],
        input=text,
        capture_output=True,
        text=True,
        cwd=ROOT,
    )
    if formatted.returncode != 0:
        fail("clang-format failed: " + formatted.stderr)
    if formatted.stdout != text:
        fail("the output is not in clang-format's form; fix render()")
    target = os.path.relpath(OUTPUT, ROOT)
    if "--check" in sys.argv[1:]:
        with open(OUTPUT, encoding="utf-8") as f:
            if f.read() != text:
                fail("%s is not what the fonts make; run tools/makeFonts.py" % target)
        print("makeFonts: %s is up to date" % target)
        return
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)
    for n in SIZES:
        print("8x%d lacks:    %s" % (n, codes(lacking[n], unicode)))
        print("8x%d replaced: %s" % (n, codes(replaced[n], unicode)))
    print("wrote " + target)


if __name__ == "__main__":
    main()
