#!/usr/bin/env python3
"""Draws a raw little-endian float render as a waveform PNG (standard library only).

usage: plot_golden.py input.f32 output.png [sample_rate]
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 900, 300
BACKGROUND, AXIS, WAVE = (250, 250, 247), (190, 190, 190), (30, 70, 140)


def read_floats(path):
    with open(path, "rb") as f:
        data = f.read()
    return struct.unpack("<%df" % (len(data) // 4), data)


def write_png(path, pixels):
    rows = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    samples = read_floats(sys.argv[1])
    rate = float(sys.argv[3]) if len(sys.argv) > 3 else 44100.0
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    middle = HEIGHT // 2
    scale = (HEIGHT // 2 - 10) / max(1.0, max(abs(s) for s in samples))

    for x in range(WIDTH):
        pixels[middle][x] = AXIS
    # One tick every 10 ms along the axis.
    for ms in range(0, int(len(samples) / rate * 1000) + 1, 10):
        x = int(ms / 1000 * rate * WIDTH / max(1, len(samples)))
        if x < WIDTH:
            for y in range(middle - 4, middle + 5):
                pixels[y][x] = AXIS

    # Each column spans its slice of samples from minimum to maximum.
    per_column = len(samples) / WIDTH
    for x in range(WIDTH):
        chunk = samples[int(x * per_column):max(int(x * per_column) + 1, int((x + 1) * per_column))]
        if not chunk:
            continue
        top = middle - int(round(max(chunk) * scale))
        bottom = middle - int(round(min(chunk) * scale))
        for y in range(max(0, top), min(HEIGHT - 1, bottom) + 1):
            pixels[y][x] = WAVE

    write_png(sys.argv[2], pixels)
    print("%s: %d samples, %.3f s, peak %.4f" % (sys.argv[2], len(samples), len(samples) / rate,
                                                 max(abs(s) for s in samples)))


if __name__ == "__main__":
    main()
