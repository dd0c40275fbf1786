#!/usr/bin/env python3
"""Renders the farm music "swMmusic" into a folder as swMmusic.wav.

    music.py OUTDIR --soundfont FluidR3_GM.sf2

A banjo-and-fiddle loop in D for the farm and the village, made as the
game's sound cues are (art/sounds/cuekit.py: a General MIDI score played by
fluidsynth, then the common finish: mono, 22050 Hz, 16-bit, peak -3 dBFS).
Eight bars at 147 bpm, a lazier tune than the menu's; the render's tail is
folded onto its start, so the loop runs on without a click. The same score
gives the same bytes on every run.
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sounds"))
from cuekit import RATE, Score, Tools  # noqa: E402

BANJO, FIDDLE, ACOUSTIC_BASS, STEEL_GUITAR = 105, 110, 32, 25
BPM = 147                 # one beat is exactly 9000 samples at 22050 Hz
BEATS = 32                # eight bars of four
CHORDS = ("D", "D", "G", "D", "A", "A", "D", "D")
ROLLS = {
    "D": ("D3", "A3", "D4", "F#4", "A3", "D4", "F#4", "A3"),
    "G": ("G3", "B3", "D4", "G4", "B3", "D4", "G4", "B3"),
    "A": ("A3", "C#4", "E4", "A4", "C#4", "E4", "A4", "C#4"),
}
BASS = {"D": ("D2", "A2"), "G": ("G2", "D2"), "A": ("A2", "E2")}
TUNE = [
    ("A4", 1.5), ("F#4", 0.5), ("A4", 1), ("D5", 1),
    ("F#5", 1), ("E5", 0.5), ("D5", 0.5), ("B4", 1), ("A4", 1),
    ("B4", 1), ("D5", 0.5), ("B4", 0.5), ("G4", 1), ("B4", 1),
    ("A4", 1.5), ("F#4", 0.5), ("E4", 1), ("D4", 1),
    ("E4", 1), ("A4", 0.5), ("C#5", 0.5), ("E5", 1), ("C#5", 1),
    ("D5", 0.5), ("C#5", 0.5), ("B4", 0.5), ("A4", 0.5), ("G4", 1), ("E4", 1),
    ("F#4", 0.5), ("A4", 0.5), ("D5", 0.5), ("F#5", 0.5), ("E5", 1), ("C#5", 1),
    ("D5", 1.8), (None, 0.2), ("A4", 1), ("D4", 1),
]


def score():
    s = Score(BPM).program(0, BANJO).program(1, FIDDLE).program(2, ACOUSTIC_BASS).program(3, STEEL_GUITAR)
    s.control(1, 7, 100).control(0, 7, 96).control(2, 7, 100).control(3, 7, 60)
    for bar, chord in enumerate(CHORDS):
        for k, p in enumerate(ROLLS[chord]):
            s.note(0, bar * 4 + k * 0.5, 0.45, p, 80 + (10 if k % 3 == 0 else 0))
        root, fifth = BASS[chord]
        s.note(2, bar * 4, 0.9, root, 95).note(2, bar * 4 + 2, 0.9, fifth, 88)
        s.note(3, bar * 4 + 1, 0.3, ROLLS[chord][2], 60).note(3, bar * 4 + 3, 0.3, ROLLS[chord][3], 60)
    s.line(1, 0, TUNE, 92, gate=0.95)
    return s


def render(out_dir, soundfont):
    os.makedirs(out_dir, exist_ok=True)
    work = os.path.join(out_dir, ".music")
    shutil.rmtree(work, ignore_errors=True)
    t = Tools(work, soundfont)
    n = "swMmusic"
    t.midi(score(), n + ".full")
    t.fx(n + ".full", n + ".mono", "remix", "-", "rate", "-v", RATE)
    samples = BEATS * 60 * RATE // BPM
    t.fx(n + ".mono", n + ".body", "trim", "0s", "%ds" % samples)
    t.fx(n + ".mono", n + ".tail", "trim", "%ds" % samples)
    t.sox("-m", "-v", 1, t.path(n + ".body"), "-v", 1, t.path(n + ".tail"),
          "-b", 32, "-e", "floating-point", t.path(n + ".fold"), "trim", "0s", "%ds" % samples)
    dest = os.path.join(out_dir, n + ".wav")
    t.finish(n + ".fold", dest + ".tmp.wav", trim=False, highpass=False)
    os.replace(dest + ".tmp.wav", dest)
    shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out_dir")
    ap.add_argument("--soundfont", required=True)
    a = ap.parse_args()
    try:
        render(a.out_dir, a.soundfont)
    except RuntimeError as e:
        print("music.py: " + str(e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
