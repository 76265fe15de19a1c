#!/usr/bin/env python3
"""Assemble a Windows .ico file out of palette (indexed) bitmaps.

ImageMagick's ICO writer stores every image as 32-bit, but Velmora's icons
carry 4-bit (16-colour) and 8-bit (256-colour) images, so the ICO is put
together here from raw pixels that make-assets.sh has already quantised.

Each image is given as  SIZE:BITS:RGB_FILE:MASK_FILE  where
  SIZE      the width and height in pixels (square, 1..256),
  BITS      4 or 8,
  RGB_FILE  SIZE*SIZE*3 bytes, 8-bit R,G,B, top row first,
  MASK_FILE SIZE*SIZE bytes, 0 = transparent, anything else = opaque.

The RGB file of an image must hold at most 2**BITS - 1 different colours
among its opaque pixels (one palette entry is kept for the black that
transparent pixels get), or exactly 2**BITS when no pixel is transparent.
The palette is sorted so that the same pixels always give the same file.
"""

import struct
import sys

BLACK = (0, 0, 0)


def row_stride(width, bits):
    """Bytes per bitmap row, padded to a multiple of four."""
    return ((width * bits + 31) // 32) * 4


def pack_row(values, bits):
    """Pack palette indices (or mask bits) MSB-first into a padded row."""
    out = bytearray(row_stride(len(values), bits))
    per_byte = 8 // bits
    for i, v in enumerate(values):
        shift = 8 - bits * (i % per_byte + 1)
        out[i // per_byte] |= v << shift
    return bytes(out)


def build_image(size, bits, rgb, mask):
    """Return the ICO image data (BITMAPINFOHEADER, palette, XOR, AND)."""
    count = size * size
    if len(rgb) != count * 3:
        raise ValueError(f"{size}x{size}: RGB data has {len(rgb)} bytes, want {count * 3}")
    if len(mask) != count:
        raise ValueError(f"{size}x{size}: mask has {len(mask)} bytes, want {count}")

    opaque = [m != 0 for m in mask]
    pixels = [tuple(rgb[i * 3 : i * 3 + 3]) for i in range(count)]
    colours = {p for p, o in zip(pixels, opaque) if o}
    if not all(opaque):
        # Transparent pixels are drawn black: with the AND mask set, black
        # leaves the background untouched even on a plain AND/XOR blitter.
        colours.add(BLACK)
    limit = 1 << bits
    if len(colours) > limit:
        raise ValueError(f"{size}x{size}@{bits}: {len(colours)} colours, at most {limit} fit")
    palette = sorted(colours)
    index = {c: i for i, c in enumerate(palette)}
    black = index.get(BLACK)

    xor_rows = []
    and_rows = []
    for y in reversed(range(size)):  # DIB rows run bottom-up
        line = range(y * size, (y + 1) * size)
        xor_rows.append(pack_row([index[pixels[i]] if opaque[i] else black for i in line], bits))
        and_rows.append(pack_row([0 if opaque[i] else 1 for i in line], 1))
    xor = b"".join(xor_rows)
    and_mask = b"".join(and_rows)

    header = struct.pack(
        "<IiiHHIIiiII",
        40,  # biSize
        size,  # biWidth
        size * 2,  # biHeight counts the XOR and AND bitmaps together
        1,  # biPlanes
        bits,  # biBitCount
        0,  # biCompression = BI_RGB
        len(xor) + len(and_mask),  # biSizeImage
        0,
        0,
        0,  # biClrUsed = 0: the full 2**bits palette follows
        0,
    )
    # The palette is always written in full, unused entries black, because
    # some readers ignore biClrUsed.
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    table += b"\0\0\0\0" * (limit - len(palette))
    return header + table + xor + and_mask


def pack_ico(images):
    """images: list of (size, bits, data) in directory order."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries = b""
    body = b""
    for size, bits, data in images:
        entries += struct.pack(
            "<BBBBHHII",
            size % 256,  # 0 stands for 256
            size % 256,
            (1 << bits) if bits < 8 else 0,  # bColorCount: 0 when 256 or more
            0,
            1,  # wPlanes
            bits,  # wBitCount
            len(data),
            offset + len(body),
        )
        body += data
    return head + entries + body


def parse_spec(spec):
    try:
        size, bits, rgb_path, mask_path = spec.split(":", 3)
        size, bits = int(size), int(bits)
    except ValueError:
        raise SystemExit(f"pack-ico: bad image '{spec}', want SIZE:BITS:RGB_FILE:MASK_FILE")
    if bits not in (4, 8) or not 1 <= size <= 256:
        raise SystemExit(f"pack-ico: bad image '{spec}': size 1..256, bits 4 or 8")
    with open(rgb_path, "rb") as f:
        rgb = f.read()
    with open(mask_path, "rb") as f:
        mask = f.read()
    return size, bits, rgb, mask


def main(argv):
    if len(argv) < 3:
        raise SystemExit(f"usage: {argv[0]} OUT.ico SIZE:BITS:RGB_FILE:MASK_FILE...")
    images = []
    for spec in argv[2:]:
        size, bits, rgb, mask = parse_spec(spec)
        try:
            images.append((size, bits, build_image(size, bits, rgb, mask)))
        except ValueError as e:
            raise SystemExit(f"pack-ico: {e}")
    with open(argv[1], "wb") as f:
        f.write(pack_ico(images))


if __name__ == "__main__":
    main(sys.argv)
