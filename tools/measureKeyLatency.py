#!/usr/bin/env python3
"""Measures how long a key press takes to change the game window's pixels.

    measureKeyLatency.py [--menu] WINDOW-ID [PRESSES]

On the X display in $DISPLAY, with the game showing a board: presses Right and
Left in turn through the XTest extension, at random moments of the frame, and
polls the window's pixels until they change. With --menu, on the title menu:
presses the keypad's + and - in turn and watches only the middle of the
settings line, which the frame's twinkle never touches. Prints every delay
and the median and worst, in milliseconds. A developer's measuring tool; the
tests time nothing.
"""
import ctypes
import random
import statistics
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDestroyImage = None
x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2
XK_RIGHT = 0xFF53
XK_LEFT = 0xFF51
XK_KP_ADD = 0xFFAB
XK_KP_SUBTRACT = 0xFFAD


def pixels(display, window, area):
    x, y, width, height = area
    image = x11.XGetImage(display, window, x, y, width, height, ALL_PLANES, Z_PIXMAP)
    header = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
    ctypes.CDLL("libc.so.6").free(header.data)
    ctypes.CDLL("libc.so.6").free(ctypes.c_void_p(image))
    return data


def window_size(display, window):
    root = ctypes.c_ulong()
    x, y = ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    x11.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                     ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                     ctypes.byref(depth))
    return width.value, height.value


def main():
    arguments = sys.argv[1:]
    menu = bool(arguments) and arguments[0] == "--menu"
    if menu:
        arguments = arguments[1:]
    window = int(arguments[0], 0)
    presses = int(arguments[1]) if len(arguments) > 1 else 30
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("measureKeyLatency: no display")
    if menu:
        # The settings line is the menu's 22nd text row; its middle half
        # holds the size, well inside the twinkling frame.
        width, height = window_size(display, window)
        picture_height = min(height, width * 3 // 4)
        top = (height - picture_height) // 2
        area = (width // 4, top + picture_height * 21 // 25, width // 2, picture_height // 25)
        keys = (XK_KP_ADD, XK_KP_SUBTRACT)
    else:
        area = (0, 0, 400, 400)
        keys = (XK_RIGHT, XK_LEFT)
    delays = []
    for n in range(presses):
        time.sleep(random.uniform(0.15, 0.35))
        before = pixels(display, window, area)
        code = x11.XKeysymToKeycode(display, keys[n % 2])
        start = time.monotonic()
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XFlush(display)
        while pixels(display, window, area) == before:
            if time.monotonic() - start > 1.0:
                break
        delays.append((time.monotonic() - start) * 1000)
    for d in delays:
        print(f"{d:.1f}")
    print(f"median {statistics.median(delays):.1f} ms, worst {max(delays):.1f} ms, "
          f"{len(delays)} presses")


if __name__ == "__main__":
    main()
