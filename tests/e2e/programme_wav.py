#!/usr/bin/env python3
"""Writes a stereo 32-bit float WAV of shaped noise in sections, like a programme with quiet
and loud passages: programme_wav.py <out.wav> <rate> <seconds>:<peak dBFS> ...

Each section repeats a two-second bar: noise tilted towards the bass (two one-pole low-passes
mixed with a little of the raw noise), different in left and right, under a beat envelope of
four hits, scaled so the bar's highest sample reaches the section's peak (above 0 dBFS is fine:
the float path carries it).
"""
import array
import math
import random
import struct
import sys


def bar(rate):
    rng = random.Random(20)
    n = 2 * rate
    out = array.array("f", bytes(8 * n))
    states = [[0.0, 0.0], [0.0, 0.0]]
    a1, a2 = math.exp(-2 * math.pi * 120 / rate), math.exp(-2 * math.pi * 1500 / rate)
    for i in range(n):
        beat = 0.35 + 0.65 * math.exp(-((i % (rate // 2)) / rate) * 6.0)
        for ch in range(2):
            white = rng.uniform(-1.0, 1.0)
            s = states[ch]
            s[0] = a1 * s[0] + (1 - a1) * white
            s[1] = a2 * s[1] + (1 - a2) * white
            out[2 * i + ch] = beat * (6.0 * s[0] + 1.5 * s[1] + 0.1 * white)
    peak = max(abs(v) for v in out)
    return array.array("f", (v / peak for v in out))


def main(args):
    path, rate = args[0], int(args[1])
    unit = bar(rate)
    frames = array.array("f")
    for section in args[2:]:
        seconds, peak_db = section.split(":")
        count = int(float(seconds) * rate) * 2
        gain = 10 ** (float(peak_db) / 20)
        scaled = array.array("f", (v * gain for v in unit))
        while count > 0:
            take = min(count, len(scaled))
            frames.extend(scaled[:take])
            count -= take
    if sys.byteorder != "little":
        frames.byteswap()
    data = frames.tobytes()
    with open(path, "wb") as f:
        # WAVE_FORMAT_IEEE_FLOAT, 2 channels, 32 bits.
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32))
        f.write(b"data" + struct.pack("<I", len(data)) + data)
    print(f"wrote {len(frames) // 2} frames at {rate} Hz")


if __name__ == "__main__":
    main(sys.argv[1:])
