#!/usr/bin/env python3
"""Tests for pack-ico.py and check-assets.py, and a check of the committed pictures.

Run: python3 tools/test-assets.py   (exit status 0 when all pass)
"""

import importlib.util
import os
import struct
import sys
import unittest
import zlib

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)


def load(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(TOOLS, file))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


pack = load("pack_ico", "pack-ico.py")
check = load("check_assets", "check-assets.py")


def make_png(width, height, depth=8, colour=6, interlace=0, rows=None):
    """A minimal PNG; rows defaults to all-zero RGBA scanlines."""

    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    if rows is None:
        rows = height * (1 + width * 4)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (
        check.PNG_SIGNATURE
        + chunk(b"IHDR", ihdr)
        + chunk(b"IDAT", zlib.compress(bytes(rows)))
        + chunk(b"IEND", b"")
    )


def solid(size, rgb, transparent=()):
    """RGB and mask bytes of a one-colour square; transparent: pixel indices."""
    colours = bytes(rgb) * (size * size)
    mask = bytes(0 if i in transparent else 255 for i in range(size * size))
    return colours, mask


def stripes(size, count):
    """RGB bytes whose pixels cycle through `count` distinct colours."""
    return b"".join(bytes((i % count, 10, 20)) for i in range(size * size))


def dib_fields(ico, index=0):
    """(width, height, bitcount, palette bytes, pixel bytes) of one ICO image."""
    _, _, _, _, _, bits, size, offset = struct.unpack("<BBBBHHII", ico[6 + 16 * index : 22 + 16 * index])
    image = ico[offset : offset + size]
    _, w, h, _, bi_bits = struct.unpack("<IiiHH", image[:16])
    palette = image[40 : 40 + 4 * (1 << bi_bits)]
    return w, h, bi_bits, palette, image[40 + 4 * (1 << bi_bits) :]


class PackIco(unittest.TestCase):
    def test_packed_icons_pass_the_checker(self):
        cases = [
            ("window icon", [(32, 4), (32, 8), (48, 8)]),
            ("program icon", [(16, 4), (16, 8)]),
            ("largest size", [(256, 8)]),
        ]
        for name, layout in cases:
            with self.subTest(name):
                images = []
                for size, bits in layout:
                    rgb, mask = solid(size, (200, 100, 50), transparent={0, size * size - 1})
                    images.append((size, bits, pack.build_image(size, bits, rgb, mask)))
                ico = pack.pack_ico(images)
                self.assertEqual(check.check_ico(ico, [(s, s, b) for s, b in layout]), [])

    def test_colour_limit(self):
        # (bits, distinct colours, any transparent pixel, fits)
        cases = [
            (4, 16, False, True),
            (4, 16, True, False),  # black for the transparent pixels makes 17
            (4, 15, True, True),
            (8, 256, False, True),
            (8, 256, True, False),
            (8, 255, True, True),
        ]
        for bits, count, transparent, fits in cases:
            with self.subTest(bits=bits, colours=count, transparent=transparent):
                # 32x32 pixels: each colour is used several times, so one
                # transparent pixel takes no colour out of the count.
                rgb = stripes(32, count)
                mask = bytes(0 if transparent and i == 3 else 255 for i in range(32 * 32))
                if fits:
                    pack.build_image(32, bits, rgb, mask)
                else:
                    with self.assertRaises(ValueError):
                        pack.build_image(32, bits, rgb, mask)

    def test_pixels_rows_and_mask_land_where_they_belong(self):
        # A 2x2 icon, top row red and transparent, bottom row green and blue.
        rgb = bytes([255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
        mask = bytes([255, 0, 255, 255])
        ico = pack.pack_ico([(2, 4, pack.build_image(2, 4, rgb, mask))])
        w, h, bits, palette, pixels = dib_fields(ico)
        self.assertEqual((w, h, bits), (2, 4, 4))
        colours = [(palette[i * 4 + 2], palette[i * 4 + 1], palette[i * 4]) for i in range(4)]  # stored B, G, R, 0
        black, blue, green, red = (0, 0, 0), (0, 0, 255), (0, 255, 0), (255, 0, 0)
        self.assertEqual(colours, [black, blue, green, red])
        # XOR rows are 4 bytes each, bottom row first; two 4-bit pixels per byte.
        self.assertEqual(pixels[0], (2 << 4) | 1)  # bottom: green, blue
        self.assertEqual(pixels[4], (3 << 4) | 0)  # top: red, then black under the mask
        # AND rows follow: bottom row opaque, top row's second pixel transparent.
        self.assertEqual(pixels[8], 0b00000000)
        self.assertEqual(pixels[12], 0b01000000)

    def test_bad_input_sizes_are_refused(self):
        rgb, mask = solid(4, (1, 2, 3))
        for name, args in [("short RGB", (4, 8, rgb[:-1], mask)), ("short mask", (4, 8, rgb, mask[:-1]))]:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    pack.build_image(*args)


class CheckAssets(unittest.TestCase):
    def test_png_faults_are_reported(self):
        good = make_png(619, 97)
        self.assertEqual(check.check_png(good, (619, 97)), [])
        corrupt = bytearray(good)
        corrupt[20] ^= 0xFF  # inside IHDR's payload: its CRC no longer matches
        cases = [
            ("wrong size", make_png(620, 97), "620x97"),
            ("RGB without alpha", make_png(619, 97, colour=2), "colour type 2"),
            ("16 bits per channel", make_png(619, 97, depth=16), "bit depth 16"),
            ("interlaced", make_png(619, 97, interlace=1), "interlaced"),
            ("short image data", make_png(619, 97, rows=97), "image data"),
            ("bad CRC", bytes(corrupt), "CRC"),
            ("not a PNG", b"GIF89a", "not a PNG"),
        ]
        for name, data, fault in cases:
            with self.subTest(name):
                problems = check.check_png(data, (619, 97))
                self.assertTrue(any(fault in p for p in problems), problems)

    def test_ico_faults_are_reported(self):
        want = [(32, 32, 4), (32, 32, 8)]

        def icon(*layout):
            images = []
            for size, bits in layout:
                rgb, mask = solid(size, (9, 9, 9))
                images.append((size, bits, pack.build_image(size, bits, rgb, mask)))
            return pack.pack_ico(images)

        as_png = bytearray(icon((32, 4), (32, 8)))
        offset = struct.unpack("<I", as_png[6 + 16 + 12 : 6 + 16 + 16])[0]
        as_png[offset : offset + 8] = check.PNG_SIGNATURE
        cut = icon((32, 4), (32, 8))[:-10]
        cases = [
            ("one image missing", icon((32, 4)), "1 images"),
            ("wrong depth", icon((32, 4), (32, 4)), "@4, want 32x32@8"),
            ("wrong size", icon((32, 4), (48, 8)), "48x48@8"),
            ("PNG inside", bytes(as_png), "stored as PNG"),
            ("truncated", cut, "runs past the end"),
            ("cursor, not icon", b"\0\0\2\0\2\0", "not an icon"),
        ]
        for name, data, fault in cases:
            with self.subTest(name):
                problems = check.check_ico(data, want)
                self.assertTrue(any(fault in p for p in problems), problems)

    def test_committed_pictures(self):
        # Every picture the program and the desktop entry use, as committed.
        for table, checker in ((check.PNGS, check.check_png), (check.ICOS, check.check_ico)):
            for path, want in table.items():
                with self.subTest(path):
                    with open(os.path.join(ROOT, path), "rb") as f:
                        self.assertEqual(checker(f.read(), want), [])


if __name__ == "__main__":
    unittest.main()
