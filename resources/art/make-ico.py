#!/usr/bin/env python3
"""Assemble a Windows .ico from square 32-bit RGBA PNG files, or list one.

    make-ico.py OUT.ico IN-256.png IN-128.png ...   write OUT.ico
    make-ico.py --list FILE.ico                     print its directory

The 256 px image goes in as the PNG file itself: Windows has read PNG entries
since Vista and a 256 px bitmap would cost 256 KiB for no gain.  The smaller
images go in as 32-bpp DIBs, which every reader of .ico files understands.
The file is written by hand (standard library only) because converters do not
let us choose which entry gets compressed.
"""

import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Entries at least this big are stored PNG-compressed.
PNG_ENTRY_MIN_SIZE = 256


def read_png(data):
    """Return (width, height, rows) where rows[y] is a bytes of RGBA pixels."""
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    pos = len(PNG_SIGNATURE)
    header = None
    idat = bytearray()
    while pos < len(data):
        (length, kind) = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("PNG without IHDR")
    width, height, depth, colour, _compression, _filter, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        raise ValueError("expected 8-bit RGBA, non-interlaced PNG "
                         f"(got depth {depth}, colour type {colour}, interlace {interlace})")
    raw = zlib.decompress(bytes(idat))
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x]
            up_left = previous[x - 4] if x >= 4 else 0
            if kind == 0:
                predicted = 0
            elif kind == 1:
                predicted = left
            elif kind == 2:
                predicted = up
            elif kind == 3:
                predicted = (left + up) // 2
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                if pa <= pb and pa <= pc:
                    predicted = left
                elif pb <= pc:
                    predicted = up
                else:
                    predicted = up_left
            else:
                raise ValueError(f"unknown PNG filter {kind}")
            line[x] = (line[x] + predicted) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def dib_from_rows(width, height, rows):
    """A BITMAPINFOHEADER DIB as .ico wants it: double height, XOR then AND."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):  # DIB rows run bottom-up
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def build(out_path, png_paths):
    entries = []
    for path in png_paths:
        with open(path, "rb") as f:
            data = f.read()
        width, height, rows = read_png(data)
        if width != height or width > 256:
            raise ValueError(f"{path}: icons must be square and at most 256 px")
        payload = data if width >= PNG_ENTRY_MIN_SIZE else dib_from_rows(width, height, rows)
        entries.append((width, payload))
    entries.sort(key=lambda e: -e[0])

    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    blobs = b""
    for size, payload in entries:
        dim = 0 if size == 256 else size  # a byte holds 1..255; 0 stands for 256
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(payload), offset)
        offset += len(payload)
        blobs += payload
    with open(out_path, "wb") as f:
        f.write(directory + blobs)


def list_ico(path):
    """Read the directory back and describe every entry; fail on inconsistency."""
    with open(path, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if reserved != 0 or kind != 1:
        raise ValueError("not an icon file")
    print(f"{path}: {count} images")
    for i in range(count):
        w, h, colours, _r, planes, bpp, size, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        w, h = w or 256, h or 256
        blob = data[offset:offset + size]
        if len(blob) != size:
            raise ValueError(f"entry {i} runs past the end of the file")
        if blob.startswith(PNG_SIGNATURE):
            pw, ph, _rows = read_png(blob)
            form = f"PNG {pw}x{ph} RGBA"
        else:
            hs, dw, dh, _p, dbpp = struct.unpack("<IiiHH", blob[:16])
            if hs != 40:
                raise ValueError(f"entry {i}: unexpected DIB header size {hs}")
            pw, ph = dw, dh // 2
            form = f"DIB {pw}x{ph} {dbpp}bpp"
        if (pw, ph) != (w, h):
            raise ValueError(f"entry {i}: directory says {w}x{h}, image is {pw}x{ph}")
        print(f"  #{i}: {w}x{h} bpp={bpp} planes={planes} bytes={size} offset={offset}: {form}")


def main(argv):
    if len(argv) == 3 and argv[1] == "--list":
        list_ico(argv[2])
    elif len(argv) >= 3 and not argv[1].startswith("-"):
        build(argv[1], argv[2:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
