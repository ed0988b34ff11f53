"""Writes fixtures/, and fixtures.txt with the pixels that ImageMagick or Pillow reads from each file there.

The results are committed, so the tests need neither tool. A line of fixtures.txt holds: the file's name, the format
that it should be decoded to, its width and height, the bits of each channel below, how far a channel may be off, and
each pixel as red, green, blue and alpha in hexadecimal.
"""

import io
import itertools
import struct
import subprocess
from pathlib import Path

from PIL import Image

HERE = Path(__file__).parent
WIDTH, HEIGHT = 9, 5  # Odd, so that rows are padded; wide enough for every pass of an interlace, and for HDR's runs.
FORMATS = {"A8R8G8B8": 21, "X8R8G8B8": 22, "R5G6B5": 23, "X1R5G5B5": 24, "R3G3B2": 27, "A16B16G16R16": 36, "L8": 50,
           "A8L8": 51, "L16": 81, "A32B32G32R32F": 116, "DXT1": 0x31545844, "DXT3": 0x33545844, "DXT5": 0x35545844}
LINES = []


def magick(data, *arguments):
    return subprocess.run(["convert", *arguments], input=data, check=True, capture_output=True).stdout


def sample(x, y, channel):
    """Sixteen bits of a picture with no symmetry, whose rows end in a run."""
    return (min(x, 5) * 7919 + y * 12007 + channel * 21011) * (channel + 1) % 65536


SAMPLES = [sample(x, y, channel) for y in range(HEIGHT) for x in range(WIDTH) for channel in range(4)]
RGBA = Image.frombytes("RGBA", (WIDTH, HEIGHT), bytes(value >> 8 for value in SAMPLES))
RGB = RGBA.convert("RGB")


def by_magick(kind, options=""):
    raw = struct.pack(f"<{len(SAMPLES)}H", *SAMPLES)
    return magick(raw, "-size", f"{WIDTH}x{HEIGHT}", "-depth", "16", "-endian", "LSB", "rgba:-", *options.split(),
                  "-strip", f"{kind}:-")


def by_pillow(image, kind, **options):
    file = io.BytesIO()
    image.save(file, kind, **options)
    return file.getvalue()


def add(name, decoded_format, data, reader="magick", bits=8, tolerance=0):
    """The tools widen 5 and 6 bits to 8 in ways that may be 1 off the nearest value: hence the tolerance."""
    path = HERE / "fixtures" / name
    path.write_bytes(data)
    if reader == "pillow":
        image = Image.open(path)
        (width, height), pixels = image.size, image.convert("RGBA").tobytes()
    else:
        width, height = map(int, magick(None, f"{path}[0]", "-format", "%w %h", "info:").split())
        pixels = magick(None, f"{path}[0]", "-auto-orient", "-set", "colorspace", "sRGB", "-depth", "16", "-endian",
                        "MSB", "rgba:-")
        if bits == 8:
            pixels = bytes(round(value / 257) for value in struct.unpack(f">{len(pixels) // 2}H", pixels))
    LINES.append(f"{name} {FORMATS[decoded_format]} {width} {height} {bits} {tolerance} {pixels.hex(' ', bits // 2)}\n")


def patched(data, offset, layout, *values):
    result = bytearray(data)
    struct.pack_into(layout, result, offset, *values)
    return bytes(result)


def ramp(color_of):
    image = RGB.getchannel("G")
    image.putpalette([channel for index in range(256) for channel in color_of(index)])
    return image


def png():
    def kind(color_type, depth, options=""):
        return by_magick("png", f"{options} -depth {depth} -define png:color-type={color_type} "
                                f"-define png:bit-depth={depth}")

    for depth in 1, 2, 4, 8:
        add(f"grey{depth}.png", "L8", kind(0, depth, "-alpha off -colorspace Gray"))
        add(f"palette{depth}.png", "X8R8G8B8", by_pillow(RGB.quantize(min(1 << depth, 20)), "png", bits=depth))
    add("grey16.png", "L16", kind(0, 16, "-alpha off -colorspace Gray"), bits=16)
    add("grey_alpha8.png", "A8L8", kind(4, 8, "-colorspace Gray"))
    add("grey_alpha16.png", "A16B16G16R16", kind(4, 16, "-colorspace Gray"), bits=16)
    add("rgb8.png", "X8R8G8B8", by_pillow(RGB, "png"))
    add("rgb16.png", "A16B16G16R16", kind(2, 16, "-alpha off"), bits=16)
    add("rgba8_interlaced.png", "A8R8G8B8", kind(6, 8, "-interlace PNG"))
    add("rgba16.png", "A16B16G16R16", kind(6, 16), bits=16)
    add("palette_interlaced.png", "X8R8G8B8", by_magick("png8", "-alpha off -interlace PNG"))
    add("palette_transparent.png", "A8R8G8B8", by_pillow(RGB.quantize(8), "png", transparency=b"\0\x80\xFF\x20"))
    add("rgb_transparent.png", "A8R8G8B8", by_pillow(RGB, "png", transparency=RGB.getpixel((8, 1))))
    grey = RGB.convert("L")
    add("grey_transparent.png", "A8L8", by_pillow(grey, "png", transparency=grey.getpixel((8, 1))))


def jpeg():
    add("baseline.jpg", "X8R8G8B8", by_pillow(RGB, "jpeg", optimize=True), "pillow")
    add("progressive.jpg", "X8R8G8B8", by_magick("jpeg", "-alpha off -interlace JPEG -sampling-factor 1x1"))
    add("grey.jpg", "L8", by_pillow(RGB.convert("L"), "jpeg", optimize=True), "pillow")


def bmp():
    add("core4.bmp", "X8R8G8B8", by_magick("bmp2", "-alpha off -colors 16"))
    add("core24.bmp", "X8R8G8B8", by_magick("bmp2", "-alpha off -type TrueColor"))
    add("info1.bmp", "X8R8G8B8", by_pillow(RGB.convert("1"), "bmp"), "pillow")
    add("info4.bmp", "X8R8G8B8", info4 := by_magick("bmp3", "-alpha off -colors 16 -compress None"))
    add("info8.bmp", "X8R8G8B8", by_pillow(RGB.quantize(20), "bmp"), "pillow")
    add("info24.bmp", "X8R8G8B8", info24 := by_pillow(RGB, "bmp"), "pillow")
    add("info32.bmp", "X8R8G8B8", by_pillow(RGBA, "bmp"), "pillow")
    add("top_down.bmp", "X8R8G8B8", patched(info24, 22, "<i", -HEIGHT), "pillow")
    add("grey_ramp.bmp", "L8", by_pillow(RGB.convert("L"), "bmp"), "pillow")
    ramp332 = ramp(lambda index: (round((index >> 5) * 255 / 7), round((index >> 2 & 7) * 255 / 7), (index & 3) * 85))
    add("colour_ramp.bmp", "R3G3B2", by_pillow(ramp332, "bmp"), "pillow")
    add("rle8.bmp", "X8R8G8B8", by_magick("bmp3", "-alpha off -type Palette -compress RLE"))
    v565 = by_magick("bmp", "-alpha off -define bmp:subtype=RGB565")
    add("v5_565.bmp", "R5G6B5", v565, "pillow", tolerance=1)
    add("v5_alpha.bmp", "A8R8G8B8", v5 := by_magick("bmp"))
    v4 = patched(v5, 14, "<I", 108)
    add("v4_rgba_masks.bmp", "A8R8G8B8", patched(v4, 54, "<4I", 255 << 24, 255 << 16, 255 << 8, 255))
    add("info_565.bmp", "R5G6B5", patched(v565, 14, "<I", 40), "pillow", tolerance=1)
    add("info_555.bmp", "X1R5G5B5", patched(patched(v565, 14, "<I", 40), 30, "<I", 0), "pillow", tolerance=1)
    runs = bytes.fromhex("0912 0000"  "0005 3456 7000 0489 0000"  "02AB 0002 0301 04CD 0000"  "0003 EF10 0622 0001")
    headers = info4[:struct.unpack_from("<I", info4, 10)[0]]
    add("rle4.bmp", "X8R8G8B8", patched(patched(headers, 2, "<I", len(headers + runs)), 30, "<2I", 2, len(runs)) + runs)
    add("info8.dib", "X8R8G8B8", by_pillow(RGB.quantize(20), "dib"), "pillow")
    add("info24.dib", "X8R8G8B8", by_pillow(RGB, "dib"), "pillow")


def tga():
    def without_footer(image, **options):
        return by_pillow(image, "tga", **options)[:-26]

    for name, decoded_format, image in [("rgb", "X8R8G8B8", RGB), ("mapped", "X8R8G8B8", RGB.quantize(20)),
                                        ("grey", "L8", RGB.convert("L"))]:
        add(f"{name}.tga", decoded_format, without_footer(image), "pillow")
        add(f"{name}_rle_top.tga", decoded_format, without_footer(image, rle=True, orientation=1), "pillow")
    add("rgba_rle.tga", "A8R8G8B8", by_magick("tga", "-depth 8 -compress RLE -orient BottomLeft"), "pillow")
    add("grey_alpha.tga", "A8L8", without_footer(RGBA.convert("LA"), id_section=b"name"), "pillow")
    add("rgb16.tga", "X1R5G5B5", by_magick("tga", "-alpha off -depth 5 -orient TopLeft"), tolerance=1)
    add("bottom_right.tga", "X8R8G8B8", patched(without_footer(RGB), 17, "B", 0x10), "pillow")
    add("top_right.tga", "X8R8G8B8", patched(without_footer(RGB), 17, "B", 0x30), "pillow")


def portable():
    for depth, decoded_format in (4, "X8R8G8B8"), (8, "X8R8G8B8"), (16, "A16B16G16R16"):
        add(f"binary{depth}.ppm", decoded_format, by_magick("ppm", f"-depth {depth}"), bits=max(depth, 8))
    add("text8.ppm", "X8R8G8B8", by_magick("ppm", "-depth 8 -compress None").replace(b"\n", b"\n# A comment\n", 1))
    add("text16.ppm", "A16B16G16R16", by_magick("ppm", "-compress None"), bits=16)
    for (name, options), order in itertools.product([("colour", ""), ("grey", "-colorspace Gray")], ["LSB", "MSB"]):
        data = by_magick("pfm", f"-alpha off {options} -endian {order}")
        add(f"{name}_{order.lower()}.pfm", "A32B32G32R32F", data, bits=16)


def hdr():
    add("runs.hdr", "A32B32G32R32F", by_magick("hdr", "-alpha off"), bits=16, tolerance=1)
    add("flat.hdr", "A32B32G32R32F", by_magick("hdr", "-alpha off -crop 5x5+0+0 +repage"), bits=16, tolerance=1)


def dds():
    def kind(compression, options="", levels=0):
        return by_magick("dds", f"{options} -define dds:compression={compression} -define dds:mipmaps={levels}")

    whole_blocks = "-crop 8x4+0+0 +repage"
    add("rgb.dds", "X8R8G8B8", kind("none", "-alpha off"))
    add("rgba_levels.dds", "A8R8G8B8", kind("none", whole_blocks, levels=3))
    add("grey.dds", "L8", by_pillow(RGB.convert("L"), "dds"), "pillow")
    add("grey_alpha.dds", "A8L8", by_pillow(RGBA.convert("LA"), "dds"), "pillow")
    add("dxt1.dds", "DXT1", dxt1 := kind("dxt1", f"{whole_blocks} -alpha off", levels=3), "pillow", tolerance=1)
    add("dxt5.dds", "DXT5", dxt5 := kind("dxt5"), "pillow", tolerance=1)
    add("dxt3.dds", "DXT3", patched(dxt5, 84, "4s", b"DXT3"), "pillow", tolerance=1)
    add("cube.dds", "DXT1", patched(dxt1, 112, "<I", 0xFE00) + bytes(5 * len(dxt1[128:])), "pillow", tolerance=1)


if __name__ == "__main__":
    for write in png, jpeg, bmp, tga, portable, hdr, dds:
        write()
    (HERE / "fixtures.txt").write_text("".join(LINES))
