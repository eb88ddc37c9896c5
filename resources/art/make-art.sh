#!/bin/sh
# Regenerates every picture under resources/ from resources/art/glimt.svg.
# The results are committed, so building Glimt never needs these tools; run this
# only after changing the drawing.  Needs rsvg-convert (librsvg2-bin), convert
# (imagemagick) and python3.
set -eu

art_dir=$(cd "$(dirname "$0")" && pwd)
res_dir=$(dirname "$art_dir")
svg="$art_dir/glimt.svg"

for tool in rsvg-convert convert python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "make-art.sh: $tool not found" >&2; exit 1; }
done

mkdir -p "$res_dir/icons"
pngs=""
# The sizes are the build's own list, GLIMT_ICON_SIZES in the top CMakeLists.txt.
sizes=$(sed -n 's/^set(GLIMT_ICON_SIZES \([0-9 ]*\))$/\1/p' "$res_dir/../CMakeLists.txt")
[ -n "$sizes" ] || { echo "make-art.sh: no GLIMT_ICON_SIZES in CMakeLists.txt" >&2; exit 1; }
for size in $sizes; do
    out="$res_dir/icons/glimt-$size.png"
    rsvg-convert --width "$size" --height "$size" --format png "$svg" --output "$out"
    pngs="$pngs $out"
done

# shellcheck disable=SC2086  # the list of PNGs is meant to split into arguments
python3 "$art_dir/make-ico.py" "$res_dir/glimt.ico" $pngs
python3 "$art_dir/make-ico.py" --list "$res_dir/glimt.ico"

# The About picture: progressive, three components, no chroma subsampling so the
# pure red and blue of the letters survive, and no metadata so that rebuilding
# gives the same bytes.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rsvg-convert --width 256 --height 256 --background-color white --format png "$svg" --output "$tmp/about.png"
convert "$tmp/about.png" -alpha off -colorspace sRGB -type TrueColor \
    -sampling-factor 1x1 -interlace Plane -quality 90 -strip "$res_dir/about.jpg"
identify -format '%f: %wx%h %[colorspace] interlace=%[interlace] quality=%Q\n' "$res_dir/about.jpg"
