#!/bin/sh
# Regenerates the seed inputs of jpeg_fuzzer in fuzz/corpus/jpeg/ from Glimt's
# emblem. Each seed takes the decoder down a different path: progressive
# colour, baseline greyscale, subsampled colour with odd sizes (partial MCUs),
# CMYK, which is refused after the header, and two legal progressive files
# with 298 and 704 scans, either side of the decoder's limit on scans. The
# unit tests load them too. Needs rsvg-convert (librsvg2-bin), convert
# (imagemagick), cjpeg (libjpeg-turbo-progs) and python3.
set -eu

fuzz_dir=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$fuzz_dir")
svg="$root/resources/art/glimt.svg"
out="$fuzz_dir/corpus/jpeg"
mkdir -p "$out"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rsvg-convert --width 64 --height 64 --background-color white --format png "$svg" --output "$tmp/emblem.png"

cp "$root/resources/about.jpg" "$out/about.jpg"
convert "$tmp/emblem.png" -alpha off -resize 20x12! -colorspace Gray -type Grayscale \
    -quality 80 -strip "$out/gray-baseline-20x12.jpg"
convert "$tmp/emblem.png" -alpha off -resize 33x17! -type TrueColor -sampling-factor 2x2 \
    -define jpeg:optimize-coding=true -quality 75 -strip "$out/colour-420-33x17.jpg"
convert "$tmp/emblem.png" -alpha off -resize 16x16! -colorspace CMYK -quality 80 -strip \
    "$out/cmyk-16x16.jpg"
convert "$tmp/emblem.png" -alpha off -resize 24x24! -colorspace Gray -type Grayscale \
    -interlace Plane -quality 85 -strip "$out/gray-progressive-24x24.jpg"

rsvg-convert --width 8 --height 8 --background-color white --format png "$svg" --output "$tmp/emblem8.png"
convert "$tmp/emblem8.png" -alpha off -colorspace Gray "$tmp/emblem8.pgm"
python3 "$fuzz_dir/make-many-scans.py" "$tmp/emblem8.pgm" 26 "$out/gray-298-scans-8x8.jpg"
python3 "$fuzz_dir/make-many-scans.py" "$tmp/emblem8.pgm" 63 "$out/gray-704-scans-8x8.jpg"
