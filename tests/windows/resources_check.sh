#!/usr/bin/env bash
# Reads the resources back out of built Windows executables (icoutils' wrestool): the icon group
# with its six images, the largest stored as PNG and each the same picture as the .ico kept with
# the sources; the version block, file version 0.0.1.2 and product version "0.1.2"; the manifest
# asking for version 6 of the common controls and for per-monitor DPI awareness.
# Usage: resources_check.sh SOURCE-DIR EXE...
set -euo pipefail
src=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for exe in "$@"; do
    name=$(basename "$exe")
    wrestool -x -t14 "$exe" -o "$work/$name.ico" 2>/dev/null || true
    wrestool -x -t16 --raw "$exe" -o "$work/$name.version" 2>/dev/null || true
    wrestool -x -t24 --raw "$exe" -o "$work/$name.manifest" 2>/dev/null || true
    if ! python3 - "$src/resources/glimt.ico" "$work/$name.ico" "$work/$name.version" \
        "$work/$name.manifest" <<'PY'; then
import struct, sys
import xml.etree.ElementTree as ET

source_ico, ico, version, manifest = sys.argv[1:]
failures = []

def images(path):
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert reserved == 0 and kind == 1, "not an icon file"
    out = []
    for i in range(count):
        w, h, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        out.append((w or 256, h or 256, bits, data[offset:offset + size]))
    return out

try:
    got = images(ico)
    sizes = [(w, h, bits) for w, h, bits, _ in got]
    want = [(s, s, 32) for s in (256, 128, 48, 32, 24, 16)]
    if sorted(sizes, reverse=True) != want:
        failures.append(f"icon images {sizes}, not {want}")
    for w, h, bits, body in got:
        png = body.startswith(b"\x89PNG\r\n\x1a\n")
        if png != (w == 256):
            failures.append(f"the {w}x{h} image is {'' if png else 'not '}stored as PNG")
    if sorted(b for *_, b in got) != sorted(b for *_, b in images(source_ico)):
        failures.append("the icon's images differ from resources/glimt.ico")
except Exception as e:
    failures.append(f"no icon group: {e}")

try:
    block = open(version, "rb").read()
    at = block.index(struct.pack("<I", 0xFEEF04BD))
    fms, fls, pms, pls = struct.unpack_from("<IIII", block, at + 8)
    fixed_file = f"{fms >> 16}.{fms & 0xFFFF}.{fls >> 16}.{fls & 0xFFFF}"
    if fixed_file != "0.0.1.2":
        failures.append(f"fixed file version {fixed_file}")
    fixed_product = f"{pms >> 16}.{pms & 0xFFFF}.{pls >> 16}"
    if fixed_product != "0.1.2":
        failures.append(f"fixed product version {fixed_product}")
    def string_value(key):
        k = (key + "\0").encode("utf-16-le")
        i = block.index(k) + len(k)
        i += (-i) % 4  # the value starts on a 32-bit boundary
        end = block.index(b"\0\0", i)
        end += (end - i) % 2
        return block[i:end].decode("utf-16-le")
    for key, want in (("FileVersion", "0.0.1.2"), ("ProductVersion", "0.1.2"), ("ProductName", "Glimt")):
        value = string_value(key)
        if value != want:
            failures.append(f"{key} is {value!r}, not {want!r}")
except Exception as e:
    failures.append(f"no version block: {e}")

try:
    root = ET.parse(manifest).getroot()
    ns = {"v1": "urn:schemas-microsoft-com:asm.v1"}
    controls = [a.attrib for a in root.iterfind(".//v1:dependentAssembly/v1:assemblyIdentity", ns)]
    if not any(c.get("name") == "Microsoft.Windows.Common-Controls" and c.get("version") == "6.0.0.0"
               for c in controls):
        failures.append(f"no common controls 6 in the manifest: {controls}")
    aware = [e.text for e in root.iter() if e.tag.endswith("}dpiAwareness")]
    if not aware or "PerMonitorV2" not in aware[0]:
        failures.append(f"DPI awareness {aware}")
except Exception as e:
    failures.append(f"no manifest: {e}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
        echo "FAIL: $name" >&2
        status=1
    else
        echo "$name: icon 256 (PNG) 128 48 32 24 16, version 0.0.1.2 / 0.1.2, manifest: common controls 6, PerMonitorV2"
    fi
done
exit $status
