#!/usr/bin/env python3
"""Writes the alert sounds that the desktop's sound theme has no equivalent for.

They are synthesised, so the program ships sounds of its own making: 16-bit mono WAV
files at 22 050 Hz, each well under a second. Run it from anywhere; it writes into
resources/runtime/Sounds beside this script. The output is the same on every run.
"""

import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "..", "resources", "runtime", "Sounds")


def envelope(t, attack, decay):
    """A quick rise, then an exponential fall."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def render(seconds, sample):
    count = int(seconds * RATE)
    values = [sample(i / RATE) for i in range(count)]
    # Fade the last 10 ms out so that no sound ends with a click.
    fade = int(0.01 * RATE)
    for i in range(fade):
        values[count - 1 - i] *= i / fade
    peak = max(abs(v) for v in values) or 1.0
    return [v / peak * 0.8 for v in values]


def blow():
    noise = random.Random(1)
    state = [0.0]

    def sample(t):
        # Breath: noise through a gentle low-pass, swelling and fading.
        state[0] += (noise.uniform(-1, 1) - state[0]) * 0.08
        return state[0] * math.sin(math.pi * min(t / 0.5, 1.0)) ** 2
    return render(0.5, sample)


def bottle():
    def sample(t):
        pitch = 380 + 60 * min(t / 0.05, 1.0)
        return math.sin(2 * math.pi * pitch * t) * envelope(t, 0.004, 0.08) \
            + 0.3 * math.sin(2 * math.pi * pitch * 2.01 * t) * envelope(t, 0.002, 0.03)
    return render(0.35, sample)


def frog():
    def croak(t):
        buzz = math.copysign(1.0, math.sin(2 * math.pi * 170 * t)) * 0.5 + math.sin(2 * math.pi * 340 * t) * 0.5
        return buzz * (0.5 + 0.5 * math.sin(2 * math.pi * 28 * t))

    def sample(t):
        first = croak(t) * envelope(t, 0.01, 0.05) if t < 0.16 else 0.0
        later = t - 0.2
        second = croak(later) * envelope(later, 0.01, 0.06) if later >= 0 else 0.0
        return first + second
    return render(0.42, sample)


def funk():
    def sample(t):
        pitch = 150 + 150 * math.exp(-t / 0.06)
        phase = 2 * math.pi * (150 * t + 150 * 0.06 * (1 - math.exp(-t / 0.06)))
        square = math.tanh(3 * math.sin(phase))
        return square * envelope(t, 0.005, 0.12) * (pitch / 300)
    return render(0.45, sample)


def morse():
    # dit dit dah at 880 Hz
    marks = [(0.0, 0.07), (0.12, 0.07), (0.24, 0.21)]

    def sample(t):
        for start, length in marks:
            if start <= t < start + length:
                local = t - start
                edge = min(local / 0.005, (length - local) / 0.005, 1.0)
                return math.sin(2 * math.pi * 880 * t) * edge
        return 0.0
    return render(0.5, sample)


def pop():
    def sample(t):
        pitch = 900 - 500 * min(t / 0.04, 1.0)
        return math.sin(2 * math.pi * pitch * t) * envelope(t, 0.002, 0.025)
    return render(0.12, sample)


def purr():
    noise = random.Random(2)
    state = [0.0]

    def sample(t):
        state[0] += (noise.uniform(-1, 1) - state[0]) * 0.03
        body = math.sin(2 * math.pi * 85 * t) * 0.6 + state[0] * 0.8
        flutter = 0.55 + 0.45 * math.sin(2 * math.pi * 24 * t)
        return body * flutter * math.sin(math.pi * min(t / 0.6, 1.0))
    return render(0.6, sample)


def submarine():
    def ping(t):
        return math.sin(2 * math.pi * 1150 * t) * envelope(t, 0.003, 0.18)

    def sample(t):
        echo = t - 0.35
        return ping(t) + (0.35 * ping(echo) if echo >= 0 else 0.0)
    return render(0.9, sample)


SOUNDS = {
    "Blow": blow,
    "Bottle": bottle,
    "Frog": frog,
    "Funk": funk,
    "Morse": morse,
    "Pop": pop,
    "Purr": purr,
    "Submarine": submarine,
}


def write(name, values):
    path = os.path.join(FOLDER, name + ".wav")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(v * 32767))) for v in values))
    return path


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, make in SOUNDS.items():
        print(write(name, make()))


if __name__ == "__main__":
    main()
