#!/bin/sh
# Makes the sample documents of this folder: a one-page PDF, two-page TIFF files (Group 4, in
# both byte orders, and one with a Group 4 and a JPEG page), a JPEG and a printer-language file.
# Needs python3, ImageMagick's convert and libtiff's tiffcp. Run it from any folder.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# PDF written object by object, so that every offset of the cross-reference table is exact.
python3 - <<'PY'
content = (b"BT /F1 24 Tf 72 720 Td (Prindova sample document) Tj ET\n"
           b"BT /F1 12 Tf 72 690 Td (One page of text, sent to the printer unchanged.) Tj ET\n"
           b"0.2 0.4 0.8 RG 4 w 72 660 m 540 660 l S\n")
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
    b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
]
out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for number, body in enumerate(objects, start=1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for offset in offsets:
    out += b"%010d 00000 n \n" % offset
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open("sample.pdf", "wb").write(out)
PY

# Two text pages at 200 dpi, bilevel, compressed with Group 4 in one strip each, and a photo
# as a complete JPEG stream. The TIFF files are then laid out by hand: each page's directory
# before its image data, as printers that take a page at a time expect, in both byte orders,
# and one file with a Group 4 page and a JPEG page (old-style JPEG, compression 6, whose data
# is a whole JPEG stream), which the program sends page by page.
for page in 1 2; do
    convert -size 1700x2200 xc:white -font DejaVu-Sans -pointsize 64 -fill black \
        -annotate +150+300 "Prindova sample page $page of 2" \
        -draw "rectangle 150,400 1550,412" -monochrome "$work/page$page.tif"
done
convert "$work/page1.tif" "$work/page2.tif" -compress Group4 "$work/g4-strips.tif"
tiffcp -L -r 9999 -c g4 "$work/g4-strips.tif" "$work/g4.tif"
convert -size 600x400 gradient:navy-gold -font DejaVu-Sans -pointsize 40 -fill white \
    -annotate +40+80 "Prindova photo page" -strip -quality 60 "$work/photo.jpg"

python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]

def read_g4_pages(path):
    """Width, height and the single strip of every page of a little-endian TIFF."""
    data = open(path, "rb").read()
    pages, ifd = [], struct.unpack_from("<I", data, 4)[0]
    while ifd:
        count = struct.unpack_from("<H", data, ifd)[0]
        tags = {}
        for i in range(count):
            tag, kind, n, value = struct.unpack_from("<HHII", data, ifd + 2 + 12 * i)
            tags[tag] = value if kind == 4 else value & 0xFFFF
        offset, length = tags[273], tags[279]
        pages.append(("g4", tags[256], tags[257], data[offset:offset + length]))
        ifd = struct.unpack_from("<I", data, ifd + 2 + 12 * count)[0]
    return pages

def jpeg_size(stream):
    """Width and height from the first start-of-frame marker of a JPEG stream."""
    at = 2
    while True:
        marker, length = struct.unpack_from(">HH", stream, at)
        if marker in (0xFFC0, 0xFFC1, 0xFFC2):
            height, width = struct.unpack_from(">HH", stream, at + 5)
            return width, height
        at += 2 + length

SHORT, LONG, RATIONAL = 3, 4, 5

def write_tiff(path, order, pages):
    end = "<" if order == b"II" else ">"
    out = bytearray(order + struct.pack(end + "HI", 42, 8))
    for number, (kind, width, height, image) in enumerate(pages):
        g4 = kind == "g4"
        entries = [(254, LONG, [2]), (256, LONG, [width]), (257, LONG, [height]),
                   (258, SHORT, [1] if g4 else [8, 8, 8]), (259, SHORT, [4 if g4 else 6]),
                   (262, SHORT, [0 if g4 else 6]), (273, LONG, None),
                   (277, SHORT, [1 if g4 else 3]), (278, LONG, [height]),
                   (279, LONG, [len(image)]), (282, RATIONAL, [200, 1]),
                   (283, RATIONAL, [200, 1]), (296, SHORT, [2]),
                   (297, SHORT, [number, len(pages)])]
        if not g4:
            entries += [(513, LONG, None), (514, LONG, [len(image)])]
        here = len(out)
        extra_at = here + 2 + 12 * len(entries) + 4
        extras = bytearray()
        for _, kind, values in entries:
            size = {SHORT: 2, LONG: 4, RATIONAL: 4}[kind] * len(values or [0])
            if size > 4:
                extras += b"\0" * size
        data_at = extra_at + len(extras)
        extras = bytearray()
        out += struct.pack(end + "H", len(entries))
        for tag, kind, values in entries:
            values = values or [data_at]
            code = {SHORT: "H", LONG: "I", RATIONAL: "I"}[kind]
            packed = struct.pack(end + code * len(values), *values)
            count = len(values) // 2 if kind == RATIONAL else len(values)
            if len(packed) > 4:
                field = struct.pack(end + "I", extra_at + len(extras))
                extras += packed
            else:
                field = packed.ljust(4, b"\0")
            out += struct.pack(end + "HHI", tag, kind, count) + field
        last = number == len(pages) - 1
        next_at = 0 if last else data_at + len(image) + (len(image) & 1)
        out += struct.pack(end + "I", next_at) + extras + image
        if not last and len(image) & 1:
            out += b"\0"
    open(path, "wb").write(out)

g4 = read_g4_pages(work + "/g4.tif")
photo = open(work + "/photo.jpg", "rb").read()
write_tiff("sample-g4-le.tif", b"II", g4)
write_tiff("sample-g4-be.tif", b"MM", g4)
write_tiff("sample-mixed.tif", b"II", [g4[0], ("jpeg", *jpeg_size(photo), photo)])
PY

convert -size 640x480 gradient:skyblue-white -font DejaVu-Sans -pointsize 36 -fill black \
    -annotate +40+240 "Prindova sample photo" -strip -quality 80 sample.jpg

# A PJL job holding one PCL page of text: exit command, job commands, then the page.
printf '\033%%-12345X@PJL JOB NAME="Prindova sample"\r\n@PJL ENTER LANGUAGE=PCL\r\n\033E\033&l26A\033(s0p10h12v0s0b3T\r\nPrindova sample page in PCL.\r\n\014\033E\033%%-12345X@PJL EOJ\r\n\033%%-12345X' > sample.pcl
