#!/usr/bin/env python3
"""Write a valid greyscale progressive JPEG with a chosen number of AC bands.

    make-many-scans.py INPUT.pgm COEFFICIENTS OUT.jpg

Every AC coefficient 1..COEFFICIENTS gets its own band, sent as a first scan
at 10 bits of precision followed by ten one-bit refinement scans, so the file
holds 11 + 11 * COEFFICIENTS scans (plus one closing scan for the remaining
coefficients when COEFFICIENTS < 63), all of them legal.  That is how the
decoder's limit on scans is tested against files a real, if odd, encoder could
write.

cjpeg accepts at most 100 scans per script, so the file is spliced together
from several cjpeg runs.  This works because with per-scan optimised Huffman
tables each scan, with the DHT segment in front of it, depends only on the
picture and the quantisation, not on the scans around it.
"""

import subprocess
import sys
import tempfile

DC_SCANS = ["0: 0 0 0 10;"] + [f"0: 0 0 {a} {a - 1};" for a in range(10, 0, -1)]
MAX_AC_SCANS_PER_RUN = 100 - len(DC_SCANS)


def band(k):
    return [f"0: {k} {k} 0 10;"] + [f"0: {k} {k} {a} {a - 1};" for a in range(10, 0, -1)]


def segments(jpeg):
    """Split a JPEG into (marker, bytes) pieces; a scan's piece includes its data."""
    assert jpeg[:2] == b"\xff\xd8"
    pieces = [(0xD8, jpeg[:2])]
    pos = 2
    while pos < len(jpeg):
        assert jpeg[pos] == 0xFF, f"lost sync at {pos}"
        marker = jpeg[pos + 1]
        if marker == 0xD9:
            pieces.append((marker, jpeg[pos:pos + 2]))
            break
        length = int.from_bytes(jpeg[pos + 2:pos + 4], "big")
        end = pos + 2 + length
        if marker == 0xDA:
            while not (jpeg[end] == 0xFF and jpeg[end + 1] not in (0x00,) and
                       not 0xD0 <= jpeg[end + 1] <= 0xD7):
                end += 1
        pieces.append((marker, jpeg[pos:end]))
        pos = end
    return pieces


def encode(pgm, script_lines):
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as script:
        script.write("\n".join(script_lines) + "\n")
        script.flush()
        return subprocess.run(
            ["cjpeg", "-grayscale", "-quality", "95", "-scans", script.name, pgm],
            check=True, stdout=subprocess.PIPE).stdout


def scans_of(pieces):
    """Group each SOS piece with the DHT pieces right before it."""
    groups, pending = [], []
    for marker, data in pieces:
        if marker == 0xC4:
            pending.append(data)
        elif marker == 0xDA:
            groups.append(b"".join(pending) + data)
            pending = []
    return groups


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    pgm, count, out = argv[1], int(argv[2]), argv[3]
    bands = [band(k) for k in range(1, count + 1)]
    runs = []
    while bands:
        chunk = []
        while bands and len(chunk) + len(bands[0]) <= MAX_AC_SCANS_PER_RUN:
            chunk += bands.pop(0)
        runs.append(chunk)
    if count < 63:
        runs[-1] = runs[-1] + [f"0: {count + 1} 63 0 0;"]

    result = b""
    for i, chunk in enumerate(runs):
        pieces = segments(encode(pgm, DC_SCANS + chunk))
        scans = scans_of(pieces)
        if i == 0:
            first_sos = next(n for n, (m, _) in enumerate(pieces) if m in (0xC4, 0xDA))
            result = b"".join(data for _, data in pieces[:first_sos])
            result += b"".join(scans)
        else:
            result += b"".join(scans[len(DC_SCANS):])
    result += b"\xff\xd9"
    with open(out, "wb") as f:
        f.write(result)
    print(f"{out}: {result.count(bytes((0xFF, 0xDA)))} scans, {len(result)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
