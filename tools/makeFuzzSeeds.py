#!/usr/bin/env python3
"""Writes the fuzzer's seed inputs into tests/fuzz/seeds/ from the readable
event lists below: python3 tools/makeFuzzSeeds.py

Together the seeds reach every screen: the notice and its display question,
the title menu and its settings, both help pages from the menu and from a
game, games played with keys, with the mouse, by two players and by the
computer to the end, and the advert pages and order form on the way out.

The input format is the fuzzer's own (tests/fuzz/fuzzProgram.cpp): byte 0
chooses the machine and a quick start, then each event is a pair of bytes.
The key table is read from the fuzzer's source, so the two cannot drift apart.
"""
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "tests/fuzz/fuzzProgram.cpp"
SEEDS = ROOT / "tests/fuzz/seeds"

# Keys by name: (character, scan code); one-character names type themselves.
NAMED = {
    "Enter": (13, 0x1C), "Space": (32, 0x39), "Esc": (27, 0x01), "CtrlC": (3, 0x2E),
    "Backspace": (8, 0x0E), "Up": (0, 0x48), "Down": (0, 0x50), "Left": (0, 0x4B),
    "Right": (0, 0x4D), "Home": (0, 0x47), "PgUp": (0, 0x49), "End": (0, 0x4F),
    "PgDn": (0, 0x51), "F1": (0, 0x3B), "F2": (0, 0x3C), "F3": (0, 0x3D), "F4": (0, 0x3E),
    "F5": (0, 0x3F), "F6": (0, 0x40), "F9": (0, 0x43), "F10": (0, 0x44),
}


def key_table():
    body = SOURCE.read_text().split("constexpr Key KEYS[] = {", 1)[1].split("};", 1)[0]
    keys = []
    for char, scan in re.findall(r"\{\s*('.'|\d+),\s*(0x[0-9A-Fa-f]+)\s*\}", body):
        keys.append((ord(char[1]) if char.startswith("'") else int(char), int(scan, 16)))
    return keys


KEYS = key_table()


def key(name, wait=1):
    """A key, then `wait` x 20 ms (0-7)."""
    wanted = NAMED.get(name) or next(k for k in KEYS if k[0] == ord(name))
    index = KEYS.index(wanted)
    return [(index - wait) % len(KEYS), wait]


def keys(*names, wait=1):
    return [b for name in names for b in key(name, wait)]


def mouse(x, y, buttons):
    """The pointer to about (x, y) in EGA pixels with the buttons held."""
    return [150 + x * 50 // 640, (y * 64 // 350) | buttons << 6]


def click(x, y):
    return mouse(x, y, 1) + mouse(x, y, 0)


def pause(tens):
    """tens x 10 ms, at most 2.55 s a pair."""
    out = []
    while tens > 0:
        out += [200, min(tens, 255)]
        tens -= 255
    return out


def header(display, retrace=True, mouse_driver=True, quick_start=False):
    return ["cevn".index(display) | (0 if retrace else 4) | (0 if mouse_driver else 8)
            | (16 if quick_start else 0)]


def squares(size, origin=(8, 14), cell=(48, 38)):
    """A click on every square of a board, row by row."""
    out = []
    for row in range(size):
        for column in range(size):
            out += click(origin[0] + column * cell[0] + cell[0] // 2,
                         origin[1] + row * cell[1] + cell[1] // 2)
    return out


SEED_EVENTS = {
    # Menu settings and help, a few moves, help in the game, then the way out
    # through both adverts, typing on the form, "!" and the adverts again.
    "egaHelpAndExit": header("e") + pause(150) + keys("F10", "Space", "Space", wait=3)
    + keys("F1", "F2", "F3", "F4", "F5", "F6", "+", "-") + keys("Space", wait=7)
    + keys("Right", "Enter", "Down", "Enter", "F1", "F9", "F9", "i", "i", wait=3)
    + keys("F10", "Space", "Space", wait=3) + keys("Esc", wait=7) + keys("Esc", wait=7)
    + keys("Space", "Space", wait=5) + keys("k", "e", "v", "Enter", "x", "Backspace", "!")
    + keys("Space", "Space", wait=5) + keys("Esc"),
    # The computer playing both sides to the end, then the commands on the verdict.
    "vgaDemoToTheEnd": header("v", quick_start=True) + pause(100) + keys("a") + pause(6000)
    + keys("F1", "g", "F2", "F3", "F4", "F5", "Enter", "Esc", wait=3) + keys("CtrlC"),
    # A larger board with a pattern, the computer moving for both players on
    # every "g" until no move is left.
    "cgaComputerMoves": header("c", retrace=False) + pause(150) + keys("F1", "F1", "+", "+")
    + keys("Space", wait=7) + keys(*["g"] * 40, wait=7) + pause(500) + keys("Esc", "CtrlC"),
    # Two players on one keyboard, by the keypad digits and Enter.
    "egaTwoPlayers": header("e", mouse_driver=False, quick_start=True) + pause(100)
    + keys("F5") + keys(*["6", "Enter", "2", "Enter", "4", "Enter", "8", "Enter",
                          "3", "Enter", "7", "Enter", "9", "Enter", "1", "Enter"] * 4)
    + keys("F5", "Esc"),
    # The mouse clicking every square of the default board, twice over.
    "egaMouseGame": header("e", quick_start=True) + pause(100) + squares(8) + squares(8)
    + pause(300) + keys("Esc", "CtrlC"),
}


def main():
    SEEDS.mkdir(parents=True, exist_ok=True)
    for name, events in SEED_EVENTS.items():
        (SEEDS / name).write_bytes(bytes(events))


if __name__ == "__main__":
    main()
