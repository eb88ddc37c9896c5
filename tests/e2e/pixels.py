"""Counts coloured pixels in a screenshot region, for the end-to-end tests.

usage: pixels.py IMAGE X Y WIDTH HEIGHT
prints on one line the first and last rows holding red, blue and dark (text) pixels as
"red=<first>-<last> blue=<first>-<last> dark=<first>-<last>" ("none" where there are none),
then the pixel counts, then the runs of consecutive rows holding dark pixels as
"dark_rows=<first>-<last>,..." and the same of columns as "dark_columns=...".
"""
import subprocess
import sys


def load(path, x, y, w, h):
    ppm = subprocess.run(
        ["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "ppm:-"],
        check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each followed by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    return width, height, ppm[pos:]


def classify(r, g, b):
    if r > 180 and g < 90 and b < 90:
        return "red"
    if b > 180 and r < 90 and g < 90:
        return "blue"
    if r < 100 and g < 100 and b < 100:
        return "dark"
    return None


def main():
    path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    width, height, data = load(path, x, y, w, h)
    rows = {"red": [], "blue": [], "dark": []}
    dark_columns = set()
    counts = {"red": 0, "blue": 0, "dark": 0}
    for row in range(height):
        seen = set()
        for col in range(width):
            i = 3 * (row * width + col)
            kind = classify(data[i], data[i + 1], data[i + 2])
            if kind:
                seen.add(kind)
                counts[kind] += 1
                if kind == "dark":
                    dark_columns.add(col)
        for kind in seen:
            rows[kind].append(row)
    out = []
    for kind in ("red", "blue", "dark"):
        r = rows[kind]
        out.append(f"{kind}={r[0]}-{r[-1]}" if r else f"{kind}=none")
    print(" ".join(out), " ".join(f"{k}_pixels={v}" for k, v in counts.items()),
          f"dark_rows={runs(rows['dark'])}", f"dark_columns={runs(sorted(dark_columns))}")


def runs(indices):
    """Consecutive indices as "first-last,first-last", or "none"."""
    out = []
    for i in indices:
        if out and out[-1][1] == i - 1:
            out[-1][1] = i
        else:
            out.append([i, i])
    return ",".join(f"{a}-{b}" for a, b in out) or "none"


if __name__ == "__main__":
    main()
