#!/usr/bin/env python3
"""Check Velmora's committed pictures against the formats the program needs.

Reads the PNG and ICO headers directly (no image library), so that a
changed ImageMagick or a hand edit cannot slip in a banner of the wrong
size, an interlaced or paletted PNG, or an icon whose images have other
depths than the window and the program icon are meant to carry.

Usage: check-assets.py [REPO_ROOT]   (default: the directory above tools/)
Prints one line per problem and exits 1 if there is any.
"""

import os
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGBA = 6  # PNG colour type for 8-bit RGBA (what ImageMagick calls PNG32)

# path -> (width, height)
PNGS = {
    "resources/images/banner.png": (619, 97),
    "resources/images/banner@2x.png": (1238, 194),
    **{f"resources/icons/hicolor/{n}x{n}/apps/velmora.png": (n, n) for n in (16, 32, 48, 64, 128, 256)},
}

# path -> [(width, height, bits per pixel)] in directory order
ICOS = {
    "resources/icons/velmora.ico": [(32, 32, 4), (32, 32, 8), (48, 48, 8)],
    "resources/icons/velmora-app.ico": [(16, 16, 4), (16, 16, 8)],
}


def png_chunks(data):
    """Yield (type, payload) of each chunk, checking lengths and CRCs."""
    at = len(PNG_SIGNATURE)
    while at < len(data):
        if at + 8 > len(data):
            raise ValueError("chunk header cut short")
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        payload = data[at + 8 : at + 8 + length]
        crc = data[at + 8 + length : at + 12 + length]
        if len(payload) != length or len(crc) != 4:
            raise ValueError(f"chunk {kind!r} cut short")
        if zlib.crc32(kind + payload) != struct.unpack(">I", crc)[0]:
            raise ValueError(f"chunk {kind!r} has a bad CRC")
        yield kind, payload
        at += 12 + length


def check_png(data, want):
    """Return a list of problems with a PNG that should be want=(w, h) RGBA."""
    if not data.startswith(PNG_SIGNATURE):
        return ["not a PNG file"]
    try:
        chunks = list(png_chunks(data))
    except ValueError as e:
        return [str(e)]
    if not chunks or chunks[0][0] != b"IHDR" or len(chunks[0][1]) != 13:
        return ["IHDR is not the first chunk"]
    if chunks[-1][0] != b"IEND":
        return ["IEND is not the last chunk"]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    problems = []
    if (width, height) != want:
        problems.append(f"{width}x{height}, want {want[0]}x{want[1]}")
    if (depth, colour) != (8, RGBA):
        problems.append(f"bit depth {depth}, colour type {colour}; want 8-bit RGBA (8, {RGBA})")
    if interlace != 0:
        problems.append("interlaced")
    pixels = zlib.decompress(b"".join(p for k, p in chunks if k == b"IDAT"))
    if len(pixels) != height * (1 + width * 4):
        problems.append(f"image data holds {len(pixels)} bytes, want {height * (1 + width * 4)}")
    return problems


def row_bytes(width, bits):
    """Bytes per DIB row: rows are padded to a multiple of four bytes."""
    return ((width * bits + 31) // 32) * 4


def check_ico(data, want):
    """Return a list of problems with an ICO that should hold want's images as DIBs."""
    if len(data) < 6:
        return ["shorter than an ICO header"]
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if (reserved, kind) != (0, 1):
        return [f"not an icon file (reserved {reserved}, type {kind})"]
    if count != len(want):
        return [f"{count} images, want {len(want)}"]
    problems = []
    for i, (w, h, bits) in enumerate(want):
        where = f"image {i}"
        entry = data[6 + 16 * i : 22 + 16 * i]
        if len(entry) != 16:
            return [f"{where}: directory cut short"]
        bw, bh, colours, _, planes, bitcount, size, offset = struct.unpack("<BBBBHHII", entry)
        got = (bw or 256, bh or 256, bitcount)
        if got != (w, h, bits):
            problems.append(f"{where}: directory says {got[0]}x{got[1]}@{got[2]}, want {w}x{h}@{bits}")
        want_colours = (1 << bits) if bits < 8 else 0
        if colours != want_colours or planes != 1:
            problems.append(f"{where}: colour count {colours}, planes {planes}; want {want_colours}, 1")
        image = data[offset : offset + size]
        if len(image) != size or size < 40:
            problems.append(f"{where}: data at {offset}+{size} runs past the end of the file")
            continue
        if image.startswith(PNG_SIGNATURE):
            problems.append(f"{where}: stored as PNG, want a BMP (DIB) image")
            continue
        hsize, bi_w, bi_h, bi_planes, bi_bits, compression = struct.unpack("<IiiHHI", image[:20])
        clr_used = struct.unpack("<I", image[32:36])[0]
        if hsize != 40:
            problems.append(f"{where}: header size {hsize}, want a 40-byte BITMAPINFOHEADER")
            continue
        if (bi_w, bi_h, bi_planes, bi_bits, compression) != (w, 2 * h, 1, bits, 0):
            problems.append(
                f"{where}: BITMAPINFOHEADER {bi_w}x{bi_h}, planes {bi_planes}, biBitCount {bi_bits}, "
                f"compression {compression}; want {w}x{2 * h}, 1, {bits}, 0"
            )
            continue
        palette = clr_used or (1 << bits)
        expect = 40 + 4 * palette + (row_bytes(w, bits) + row_bytes(w, 1)) * h
        if size != expect:
            problems.append(f"{where}: {size} bytes of image data, want {expect}")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    failed = False
    for table, check in ((PNGS, check_png), (ICOS, check_ico)):
        for path, want in table.items():
            try:
                with open(os.path.join(root, path), "rb") as f:
                    problems = check(f.read(), want)
            except OSError as e:
                problems = [e.strerror]
            for p in problems:
                print(f"{path}: {p}")
                failed = True
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main(sys.argv)
