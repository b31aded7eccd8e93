#!/usr/bin/python3
"""Draws the guardian's images into app/res/ (run again to regenerate them):

  envelope.png  512 x 512 RGBA: black outline of a closed envelope (rounded
                rectangle and the flap's V) on a fully transparent background.
  app.ico       a window picture (white client area under a light-blue title bar)
                at 32, 24 and 16 pixels, each at 4, 8 and 32 bits per pixel.
  finder.cur    the add dialog's finder (FinderCursorImage): a 32 x 32 cursor, 32
                bits per pixel with alpha, a black ring with a cross through it,
                edged in white so it shows on any background; hot spot (0, 0).

Needs Debian's python3-pil.
"""
import io
import os
import struct
import sys

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "res")


def envelope():
    scale = 4  # drawn large and reduced, for smooth edges
    size = 512 * scale
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    w = 28 * scale
    box = (40 * scale, 104 * scale, 472 * scale, 408 * scale)
    d.rounded_rectangle(box, radius=36 * scale, outline=(0, 0, 0, 255), width=w)
    left, top, right, bottom = box
    mid = (left + right) // 2
    d.line([(left + 24 * scale, top + 24 * scale), (mid, top + 170 * scale), (right - 24 * scale, top + 24 * scale)],
           fill=(0, 0, 0, 255), width=w, joint="curve")
    return img.resize((512, 512), Image.LANCZOS)


def window_picture(n):
    """RGBA window picture of n x n pixels."""
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    bar = max(3, n // 4)
    d.rectangle((0, 1, n - 1, n - 2), fill=(255, 255, 255, 255), outline=(40, 70, 120, 255))
    d.rectangle((0, 1, n - 1, bar), fill=(150, 200, 240, 255), outline=(40, 70, 120, 255))
    return img


VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
         (0, 255, 255), (255, 255, 255)]


def dib_entry(img, bpp):
    """BITMAPINFOHEADER, palette, XOR bits and AND mask of one icon image."""
    n = img.width
    alpha = [img.getpixel((x, y))[3] for y in range(n) for x in range(n)]
    rgb = img.convert("RGB")
    if bpp == 32:
        palette = []
        rows = []
        for y in reversed(range(n)):
            row = b"".join(struct.pack("BBBB", *reversed(img.getpixel((x, y))[:3]), img.getpixel((x, y))[3])
                           for x in range(n))
            rows.append(row)
        xor = b"".join(rows)
    else:
        colors = 16 if bpp == 4 else 256
        if bpp == 4:
            pal_img = Image.new("P", (1, 1))
            pal_img.putpalette([c for rgb_ in VGA16 for c in rgb_] + [0] * (768 - 48))
            q = rgb.quantize(palette=pal_img, dither=Image.NONE)
            palette = VGA16
        else:
            q = rgb.quantize(colors=256, dither=Image.NONE)
            flat = q.getpalette()[:768]
            flat += [0] * (768 - len(flat))
            palette = [tuple(flat[i:i + 3]) for i in range(0, 768, 3)]
        stride = ((n * bpp + 31) // 32) * 4
        rows = []
        for y in reversed(range(n)):
            idx = [q.getpixel((x, y)) if alpha[y * n + x] >= 128 else 0 for x in range(n)]
            if bpp == 4:
                row = bytes((idx[x] << 4) | (idx[x + 1] if x + 1 < n else 0) for x in range(0, n, 2))
            else:
                row = bytes(idx)
            rows.append(row + b"\0" * (stride - len(row)))
        xor = b"".join(rows)
        palette = palette[:colors]
    mask_stride = ((n + 31) // 32) * 4
    mask_rows = []
    for y in reversed(range(n)):
        bits = 0
        row = bytearray(mask_stride)
        for x in range(n):
            if alpha[y * n + x] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(row))
    mask = b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, bpp, 0, len(xor) + len(mask), 0, 0,
                         len(palette) if bpp < 32 else 0, 0)
    pal = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in palette)
    return header + pal + xor + mask, (16 if bpp == 4 else 0)


def icon():
    entries = []
    for n in (32, 24, 16):
        pic = window_picture(n)
        for bpp in (4, 8, 32):
            data, colors = dib_entry(pic, bpp)
            entries.append((n, bpp, colors, data))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    body = b""
    for n, bpp, colors, data in entries:
        out += struct.pack("<BBBBHHII", n, n, colors, 0, 1, bpp, len(data), offset + len(body))
        body += data
    return out + body


def finder_picture():
    """RGBA 32 x 32: a ring with a cross through it, black edged in white."""
    scale = 8  # drawn large and reduced, for smooth edges
    size = 32 * scale
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = 16 * scale
    r = 10 * scale
    arm = 14 * scale
    for colour, grow in (((255, 255, 255, 255), scale), ((0, 0, 0, 255), 0)):
        ring = 2 * scale + 2 * grow
        d.ellipse((c - r - ring // 2, c - r - ring // 2, c + r + ring // 2, c + r + ring // 2),
                  outline=colour, width=ring)
        half = scale + grow
        d.rectangle((c - arm - grow, c - half, c + arm + grow, c + half - 1), fill=colour)
        d.rectangle((c - half, c - arm - grow, c + half - 1, c + arm + grow), fill=colour)
    return img.resize((32, 32), Image.LANCZOS)


def cursor(img, hot_x, hot_y):
    """A .cur file of one 32-bit image with its hot spot."""
    data, _ = dib_entry(img, 32)
    n = img.width
    out = struct.pack("<HHH", 0, 2, 1)
    out += struct.pack("<BBBBHHII", n, n, 0, 0, hot_x, hot_y, len(data), 6 + 16)
    return out + data


def main():
    os.makedirs(OUT, exist_ok=True)
    buf = io.BytesIO()
    envelope().save(buf, "PNG", optimize=True)
    with open(os.path.join(OUT, "envelope.png"), "wb") as f:
        f.write(buf.getvalue())
    with open(os.path.join(OUT, "app.ico"), "wb") as f:
        f.write(icon())
    with open(os.path.join(OUT, "finder.cur"), "wb") as f:
        f.write(cursor(finder_picture(), 0, 0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
