#!/usr/bin/env python3
"""Renders the game's 64 sound cues into a folder, one <cue>.wav each.

    render.py OUTDIR --soundfont FluidR3_GM.sf2 [--jobs N] [--only CUE ...]

Each cue below is a recipe: a General MIDI score played by fluidsynth, a
sox synthesis, or an espeak-ng voice, then the common finish of cuekit
(mono, 22050 Hz, 16-bit, peak -3 dBFS). docs/sound-cues.md lists them.
The same sources give the same bytes on every run.
"""
import argparse
import os
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cuekit import RATE, Score, Tools, hz  # noqa: E402

# General MIDI programs (0-based) and percussion keys.
XYLOPHONE, MARIMBA, VIBES, GLOCK, TUBULAR = 13, 12, 11, 9, 14
HARP, PIZZ, TRUMPET, TROMBONE, MUTED_TRUMPET, BRASS = 46, 45, 56, 57, 59, 61
BANJO, FIDDLE, ACOUSTIC_BASS, STEEL_GUITAR = 105, 110, 32, 25
DRUMS = 9
CRASH, SPLASH, HI_WOOD, LOW_WOOD, TRIANGLE = 49, 55, 76, 77, 81

CUES = {}   # name -> (recipe, finish options)


def cue(*names, **finish):
    def register(fn):
        for i, n in enumerate(names):
            CUES[n] = (lambda t, n=n, i=i: fn(t, n, i), finish)
        return fn
    return register


def max_len(seconds):
    return {"max_length": seconds}


SHORT = max_len(0.95)

# ---------------------------------------------------------------- cards


def card_hit(t, n, noise, band, length, sweep, sweep_length, sweep_at, sweep_gain):
    """A card sound: a noise burst through a (high-pass, low-pass) band over a sine sweep."""
    t.synth(n + ".a", length, noise, effects=["highpass", band[0], "lowpass", band[1],
                                             "fade", "p", 0.003, length, length * 0.8])
    t.synth(n + ".b", sweep_length, "sine", sweep, effects=[
        "fade", "q", 0.002, sweep_length, sweep_length * 0.85])
    return t.mix(n, (n + ".a", 0, 1.0), (n + ".b", sweep_at, sweep_gain))


@cue("cardFlick", **SHORT)
def card_flick(t, n, _):
    # A card snapped across the table: a bright noise "fwip" over a falling chirp.
    return card_hit(t, n, "whitenoise", (2500, 7000), 0.09, "2400:700", 0.06, 0.005, 0.35)


@cue("Deal", **SHORT)
def deal(t, n, _):
    # A card landing on felt: a soft slap with a low thump.
    return card_hit(t, n, "pinknoise", (300, 3500), 0.07, "190:80", 0.08, 0, 0.8)


@cue("Shuffle", **SHORT)
def shuffle(t, n, _):
    # A riffle shuffle: a run of card flaps that speeds up, then the bridge.
    t.synth(n + ".flap", 0.018, "pinknoise", effects=["highpass", 1500, "lowpass", 8000,
                                                     "fade", "p", 0.001, 0.018, 0.014])
    parts, at = [], 0.0
    for k in range(18):
        parts.append((n + ".flap", at, 0.6 + 0.4 * (k % 3 == 0)))
        at += 0.045 - 0.0015 * k
    t.synth(n + ".bridge", 0.16, "brownnoise", effects=["lowpass", 2000, "fade", "p", 0.01, 0.16, 0.14])
    parts.append((n + ".bridge", at + 0.05, 0.7))
    return t.mix(n, *parts)


@cue("InvalidMove", **SHORT)
def invalid_move(t, n, _):
    # A low "uh-uh": two buzzy falling tones.
    t.synth(n + ".a", 0.13, "square", "233:208", effects=["lowpass", 1400, "fade", "q", 0.005, 0.13, 0.03])
    t.synth(n + ".b", 0.2, "square", "175:150", effects=["lowpass", 1200, "fade", "q", 0.005, 0.2, 0.08])
    return t.mix(n, (n + ".a", 0, 1.0), (n + ".b", 0.17, 1.0))


@cue("ButtonHit", **SHORT)
def button_hit(t, n, _):
    # A wooden click.
    s = Score(120).note(DRUMS, 0, 0.25, HI_WOOD, 110)
    return t.midi(s, n)


@cue("Dialog", **SHORT)
def dialog(t, n, _):
    # The play-the-dealer dialog opens: two rising vibraphone notes.
    s = Score(150).program(0, VIBES)
    s.note(0, 0, 0.5, "A4", 95).note(0, 0.5, 1.2, "E5", 105)
    s.note(0, 0.5, 1.2, "C#5", 80)
    return t.midi(s, n)


@cue("Warning", **SHORT)
def warning(t, n, _):
    # The clock runs low: a quick double beep.
    t.synth(n + ".a", 0.09, "square", 1319, "sine", "mix", 2637, effects=[
        "lowpass", 5000, "fade", "q", 0.004, 0.09, 0.02])
    return t.mix(n, (n + ".a", 0, 1.0), (n + ".a", 0.16, 1.0))


# ---------------------------------------------------------------- awards


@cue("TwentyOne", **SHORT)
def twenty_one(t, n, _):
    # A pile makes 21: a xylophone arpeggio up to a glockenspiel sparkle.
    s = Score(200).program(0, XYLOPHONE).program(1, GLOCK)
    end = s.line(0, 0, [("C5", 0.25), ("E5", 0.25), ("G5", 0.25)], 110)
    s.note(0, end, 1.2, "C6", 120)
    s.note(1, end, 1.2, "C6", 90).note(1, end + 0.25, 1.0, "G6", 80)
    return t.midi(s, n)


@cue("FiveCardChar", **SHORT)
def five_card(t, n, _):
    # Five cards and no bust: five banjo notes, one per card, and a strum.
    s = Score(180).program(0, BANJO)
    end = s.line(0, 0, [(p, 0.25) for p in ("G4", "A4", "B4", "D5", "E5")], 105)
    for i, p in enumerate(("G4", "B4", "D5", "G5")):
        s.note(0, end + i * 0.06, 1.4, p, 112)
    return t.midi(s, n)


@cue("Straight", **SHORT)
def straight(t, n, _):
    # A straight: a harp glissando straight up the scale.
    s = Score(200).program(0, HARP)
    pitches = ("D4", "E4", "F#4", "G4", "A4", "B4", "C#5", "D5", "E5", "F#5", "A5", "D6")
    for i, p in enumerate(pitches):
        s.note(0, i * 0.16, 1.6, p, 100 + i)
    return t.midi(s, n)


@cue("Quota", **SHORT)
def quota(t, n, _):
    # The round's quota is met: a fairground bell, two rings.
    s = Score(160).program(0, TUBULAR).program(1, GLOCK)
    s.note(0, 0, 0.6, "G5", 110).note(0, 0.5, 1.6, "C6", 120)
    s.note(1, 0.5, 1.2, "E6", 80)
    s.note(DRUMS, 0.5, 0.5, TRIANGLE, 90)
    return t.midi(s, n)


@cue("Congrats", **SHORT)
def congrats(t, n, _):
    # A passed round: a short trumpet fanfare.
    s = Score(190).program(0, TRUMPET).program(1, TRUMPET)
    end = s.line(0, 0, [("G4", 0.33), ("C5", 0.33), ("E5", 0.33)], 105, gate=0.8)
    s.note(0, end, 1.5, "G5", 118)
    s.note(1, end, 1.5, "E5", 100)
    return t.midi(s, n)


@cue("keeper", **SHORT)
def keeper(t, n, _):
    # The winner dialog: a brass "ta-DA!" with a crash.
    s = Score(160).program(0, BRASS).program(1, TROMBONE)
    for p in ("G4", "B4", "D5"):
        s.note(0, 0, 0.28, p, 100)
    for p in ("C5", "E5", "G5", "C6"):
        s.note(0, 0.5, 1.6, p, 120)
    s.note(1, 0, 0.28, "G3", 100).note(1, 0.5, 1.6, "C3", 118)
    s.note(DRUMS, 0.5, 1.0, CRASH, 105)
    return t.midi(s, n)


@cue("Bust1", **SHORT)
def bust1(t, n, _):
    # A pile busts: the sad muted trumpet, three steps down and a droop.
    s = Score(220).program(0, MUTED_TRUMPET)
    end = s.line(0, 0, [("D4", 0.5), ("C#4", 0.5), ("C4", 0.5)], 110, gate=0.85)
    s.note(0, end, 1.4, "B3", 115)
    for i in range(8):
        s.bend(0, end + 0.3 + i * 0.12, -0.25 * (i + 1))
    s.bend(0, end + 2.0, 0)
    return t.midi(s, n)


@cue("Bust2", **SHORT)
def bust2(t, n, _):
    # The other bust: a deflating "pfffwoop", a falling buzz with a wobble.
    t.synth(n + ".a", 0.7, "sawtooth", "520:70", "sine", "fmod", 9, effects=[
        "lowpass", 1800, "tremolo", 14, 40, "fade", "q", 0.01, 0.7, 0.2])
    t.synth(n + ".b", 0.12, "pinknoise", effects=["highpass", 1500, "fade", "p", 0.005, 0.12, 0.1])
    return t.mix(n, (n + ".b", 0, 0.5), (n + ".a", 0.03, 1.0))


# ---------------------------------------------------------------- snacks


def snack_semitones(i):
    """Snack award tone i (0 for "sn1") is i semitones above A4."""
    return i


@cue(*["sn%d" % k for k in range(1, 22)], **max_len(0.5))
def snack_tone(t, n, i):
    # Award tones for the snacks below the quota, one semitone higher per
    # snack: a soft bell (a sine with its octave and a faint twelfth, each
    # decaying) that the ear and the tests read clearly.
    f = hz("A4") * 2 ** (snack_semitones(i) / 12)
    t.synth(n + ".a", 0.45, "sine", f, effects=["fade", "q", 0.003, 0.45, 0.42])
    t.synth(n + ".b", 0.3, "sine", 2 * f, effects=["fade", "q", 0.002, 0.3, 0.29])
    t.synth(n + ".c", 0.12, "sine", 3 * f, effects=["fade", "q", 0.001, 0.12, 0.115])
    return t.mix(n, (n + ".a", 0, 1.0), (n + ".b", 0, 0.35), (n + ".c", 0, 0.12))


@cue("SnackToss_Pt1", **SHORT)
def snack_toss(t, n, _):
    # A snack flies up: a whoosh that rises in pitch.
    return t.synth(n, 0.45, "pinknoise", effects=[
        "bandpass", 700, "1.5q", "bend", "0,1400,0.4", "fade", "q", 0.12, 0.45, 0.12])


@cue("SnackTossSack", **SHORT)
def snack_sack(t, n, _):
    # A snack dropped into the doggy bag: a short whoosh and a papery thump.
    t.synth(n + ".a", 0.25, "pinknoise", effects=["bandpass", 900, "1.5q", "bend", "0,900,0.22",
                                                 "fade", "q", 0.06, 0.25, 0.05])
    t.synth(n + ".b", 0.16, "brownnoise", effects=["lowpass", 900, "fade", "p", 0.003, 0.16, 0.14])
    t.synth(n + ".c", 0.12, "sine", "140:70", effects=["fade", "q", 0.002, 0.12, 0.1])
    t.synth(n + ".d", 0.12, "whitenoise", "square", "amod", 55, effects=[
        "highpass", 3000, "fade", "p", 0.005, 0.12, 0.1])
    return t.mix(n, (n + ".a", 0, 0.8), (n + ".b", 0.24, 1.0), (n + ".c", 0.24, 0.9),
                 (n + ".d", 0.27, 0.35))


@cue("SnackBagOut", **SHORT)
def snack_out(t, n, _):
    # A snack out of the doggy bag: a paper rustle and a pop.
    t.synth(n + ".a", 0.35, "whitenoise", "square", "amod", "31:19", effects=[
        "highpass", 2200, "tremolo", 9, 70, "fade", "q", 0.02, 0.35, 0.1])
    t.synth(n + ".b", 0.07, "sine", "900:380", effects=["fade", "q", 0.002, 0.07, 0.05])
    return t.mix(n, (n + ".a", 0, 0.7), (n + ".b", 0.34, 1.0))


# ---------------------------------------------------------------- the pig
# Three voices by size: 1 small and high, 2 middling, 3 big and low.

PIG = {
    1: {"f0": 330.0, "formant": 1500, "q": "1.2q", "len": 0.16, "step": 0.075, "clop": 1500},
    2: {"f0": 205.0, "formant": 1000, "q": "1.0q", "len": 0.21, "step": 0.11, "clop": 900},
    3: {"f0": 118.0, "formant": 650, "q": "0.9q", "len": 0.27, "step": 0.16, "clop": 480},
}


def grunt(t, out, v, length, lo, hi, rough=38):
    """One pig grunt: a nasal buzz from hi*f0 to lo*f0 through the voice's formant."""
    f0 = v["f0"]
    return t.synth(out, length, "sawtooth", "%g:%g" % (f0 * hi, f0 * lo), effects=[
        "tremolo", rough, 55, "bandpass", v["formant"], v["q"], "overdrive", 8, 40,
        "fade", "q", 0.012, length, length * 0.45])


@cue("Oink1", "Oink2", "Oink3", **SHORT)
def oink(t, n, i):
    # "Oink-oink": two quick grunts, the second higher and shorter.
    v = PIG[i + 1]
    grunt(t, n + ".a", v, v["len"], 0.8, 1.15)
    grunt(t, n + ".b", v, v["len"] * 0.8, 0.95, 1.3)
    return t.mix(n, (n + ".a", 0, 1.0), (n + ".b", v["len"] + 0.05, 0.9))


@cue("Yawn1", "Yawn2", "Yawn3", **SHORT)
def yawn(t, n, i):
    # A sleepy yawn: a breathy rise, then a long falling "aaah", in one
    # unbroken voice bent up and down.
    v = PIG[i + 1]
    f0 = v["f0"]
    t.synth(n + ".a", 0.85, "sawtooth", f0 * 0.9, effects=[
        "bend", "0,700,0.3", "0,-1200,0.5", "lowpass", v["formant"] * 1.3, "tremolo", 6, 25,
        "fade", "q", 0.12, 0.85, 0.4])
    t.synth(n + ".d", 0.85, "pinknoise", effects=["bandpass", v["formant"] * 2, "0.7q",
                                                 "fade", "q", 0.2, 0.85, 0.5])
    return t.mix(n, (n + ".a", 0, 1.0), (n + ".d", 0, 0.25))


@cue("MouthPoint1", "MouthPoint2", "MouthPoint3", **SHORT)
def mouth_point(t, n, i):
    # "Mm-mm!": two hungry hums, the second one rising.
    v = PIG[i + 1]
    f0 = v["f0"] * 1.4
    t.synth(n + ".a", 0.16, "triangle", f0, "sine", "mix", f0 * 2, effects=[
        "lowpass", v["formant"], "fade", "q", 0.02, 0.16, 0.06])
    t.synth(n + ".b", 0.22, "triangle", "%g:%g" % (f0, f0 * 1.5), "sine", "mix", "%g:%g" % (f0 * 2, f0 * 3),
            effects=["lowpass", v["formant"] * 1.3, "fade", "q", 0.02, 0.22, 0.08])
    return t.mix(n, (n + ".a", 0, 1.0), (n + ".b", 0.22, 1.0))


@cue("RubTummy1", "RubTummy2", "RubTummy3", **SHORT)
def rub_tummy(t, n, i):
    # A tummy rub: three contented low grunts, slower and lower each time.
    v = PIG[i + 1]
    grunt(t, n + ".a", v, 0.16, 0.7, 0.85, rough=22)
    grunt(t, n + ".b", v, 0.18, 0.65, 0.8, rough=20)
    grunt(t, n + ".c", v, 0.26, 0.55, 0.75, rough=16)
    return t.mix(n, (n + ".a", 0, 1.0), (n + ".b", 0.22, 0.95), (n + ".c", 0.46, 0.9))


@cue("Hiccup1", "Hiccup2", "Hiccup3", **SHORT)
def hiccup(t, n, i):
    # "Hic!": a gulp of noise and a squeaky upward chirp.
    v = PIG[i + 1]
    f0 = v["f0"] * 2
    t.synth(n + ".a", 0.03, "pinknoise", effects=["bandpass", v["formant"], "1q",
                                                 "fade", "p", 0.002, 0.03, 0.02])
    t.synth(n + ".b", 0.09, "triangle", "%g:%g" % (f0, f0 * 1.9), effects=[
        "fade", "q", 0.005, 0.09, 0.05])
    return t.mix(n, (n + ".a", 0, 0.8), (n + ".b", 0.02, 1.0))


def hooves(t, out, v, steps, fade_away=False):
    """Trotting hooves: wooden clops at the voice's pace and pitch."""
    c = v["clop"]
    t.synth(out + ".clop", 0.05, "sine", "%g:%g" % (c, c * 0.55), effects=[
        "fade", "q", 0.001, 0.05, 0.045])
    t.synth(out + ".knock", 0.02, "brownnoise", effects=["lowpass", c * 2, "fade", "p", 0.001, 0.02, 0.018])
    parts = []
    for k in range(steps):
        gain = 1.0 - (0.8 * k / steps if fade_away else 0.25 * (k % 2))
        delay = k * v["step"]
        parts += [(out + ".clop", delay, gain), (out + ".knock", delay, gain * 0.6)]
    return t.mix(out, *parts)


@cue("Enter1", "Enter2", "Enter3", **SHORT)
def enter(t, n, i):
    # The pig trots in and says hello: hoofbeats, then a grunt.
    v = PIG[i + 1]
    steps = {1: 7, 2: 5, 3: 4}[i + 1]
    hooves(t, n + ".h", v, steps)
    grunt(t, n + ".g", v, v["len"], 0.9, 1.2)
    return t.mix(n, (n + ".h", 0, 0.8), (n + ".g", steps * v["step"] - 0.02, 1.0))


@cue("Exit1", "Exit2", **SHORT)
def exit_(t, n, i):
    # The pig runs away: a squeal and hoofbeats fading off.
    v = PIG[1 if i == 0 else 3]
    f0 = v["f0"]
    t.synth(n + ".s", 0.4, "sawtooth", "%g:%g" % (f0 * 3.2, f0 * 2.2), "sine", "fmod", 11, effects=[
        "bandpass", v["formant"] * 1.6, "0.8q", "overdrive", 6, 30, "fade", "q", 0.02, 0.4, 0.15])
    hooves(t, n + ".h", v, 6 if i == 0 else 4, fade_away=True)
    return t.mix(n, (n + ".s", 0, 1.0), (n + ".h", 0.2, 0.8))


# ---------------------------------------------------------------- music

LOOP_BPM = 147               # one beat is exactly 9000 samples at 22050 Hz
LOOP_BEATS = 32              # eight bars of four


def banjo_roll(s, ch, bar, chord, vel=82):
    """A forward roll of eighth notes over one bar of a chord."""
    roll = {
        "G": ("G3", "B3", "G4", "D4", "B3", "G4", "D4", "B3"),
        "C": ("C4", "E4", "G4", "C4", "E4", "G4", "C4", "E4"),
        "D": ("D4", "F#4", "G4", "A4", "F#4", "G4", "D4", "F#4"),
    }[chord]
    for k, p in enumerate(roll):
        s.note(ch, bar * 4 + k * 0.5, 0.45, p, vel + (10 if k % 3 == 0 else 0))


def bass_line(s, ch, bar, chord):
    root, fifth = {"G": ("G2", "D2"), "C": ("C3", "G2"), "D": ("D2", "A2")}[chord]
    s.note(ch, bar * 4, 0.9, root, 95).note(ch, bar * 4 + 2, 0.9, fifth, 88)


LOOP_CHORDS = ("G", "G", "C", "G", "G", "D", "G", "G")
LOOP_TUNE = [
    ("D5", 1), ("B4", 0.5), ("D5", 0.5), ("G5", 1), ("D5", 1),
    ("E5", 0.5), ("D5", 0.5), ("B4", 0.5), ("G4", 0.5), ("A4", 1), ("B4", 1),
    ("C5", 1), ("E5", 0.5), ("G5", 0.5), ("E5", 1), ("C5", 1),
    ("B4", 0.5), ("A4", 0.5), ("G4", 0.5), ("B4", 0.5), ("D5", 2),
    ("D5", 1), ("G5", 0.5), ("F#5", 0.5), ("G5", 1), ("D5", 1),
    ("F#5", 0.5), ("E5", 0.5), ("D5", 0.5), ("C5", 0.5), ("A4", 1), ("F#4", 1),
    ("G4", 0.5), ("A4", 0.5), ("B4", 0.5), ("D5", 0.5), ("E5", 0.5), ("D5", 0.5), ("B4", 0.5), ("A4", 0.5),
    ("G4", 1), ("B4", 0.5), ("A4", 0.5), ("G4", 1.8), (None, 0.2),
]


@cue("IntroGAME_LOOP", trim=False, highpass=False)
def intro_loop(t, n, _):
    # The menu music: a banjo-and-fiddle breakdown in G, eight bars that loop.
    # Rendered with a tail, which is then folded back onto the start, so the
    # loop's end runs into its start as a repeat would: no gap, no click.
    s = Score(LOOP_BPM).program(0, BANJO).program(1, FIDDLE).program(2, ACOUSTIC_BASS)
    s.control(1, 7, 105).control(0, 7, 100).control(2, 7, 100)
    for bar, chord in enumerate(LOOP_CHORDS):
        banjo_roll(s, 0, bar, chord)
        bass_line(s, 2, bar, chord)
    s.line(1, 0, LOOP_TUNE, 96, gate=0.95)
    t.midi(s, n + ".full")
    t.fx(n + ".full", n + ".mono", "remix", "-", "rate", "-v", RATE)
    samples = LOOP_BEATS * 60 * RATE // LOOP_BPM
    t.fx(n + ".mono", n + ".body", "trim", "0s", "%ds" % samples)
    t.fx(n + ".mono", n + ".tail", "trim", "%ds" % samples)
    t.sox("-m", "-v", 1, t.path(n + ".body"), "-v", 1, t.path(n + ".tail"),
          "-b", 32, "-e", "floating-point", t.path(n + ".fold"), "trim", "0s", "%ds" % samples)
    return n + ".fold"


@cue("LevelUpMusic", **max_len(5.0))
def level_up(t, n, _):
    # The round interstitial: a banjo roll under a fiddle run, ending
    # "shave and a haircut" on a G chord.
    s = Score(LOOP_BPM).program(0, BANJO).program(1, FIDDLE).program(2, ACOUSTIC_BASS)
    banjo_roll(s, 0, 0, "G", 88)
    banjo_roll(s, 0, 1, "D", 88)
    bass_line(s, 2, 0, "G")
    bass_line(s, 2, 1, "D")
    end = s.line(1, 0, [("G4", 0.5), ("B4", 0.5), ("D5", 0.5), ("G5", 0.5),
                        ("F#5", 0.5), ("E5", 0.5), ("D5", 0.5), ("B4", 0.5),
                        ("G5", 1), ("D5", 0.5), ("D5", 0.5), ("E5", 1), ("D5", 1)], 100)
    s.line(1, end + 1, [("F#5", 1), ("G5", 2)], 112)
    for k, p in enumerate(("G3", "D4", "G4", "B4")):
        s.note(0, end + 2 + k * 0.05, 2, p, 110)
    s.note(2, end + 2, 2, "G2", 105)
    return t.midi(s, n)


# ---------------------------------------------------------------- the barker
# A county-fair barker's calls: espeak-ng, then a megaphone: narrow band,
# driven hard, a hint of slap-back from the midway.

BARKER = {
    "IntroGAME_BUMP1": "Step right up, folks! Feed the pig, win the fair!",
    "IntroGAME_BUMP2": "Hurry, hurry! The hungriest hogs in the county!",
    "IntroGAME_BUMP3": "Twenty one or bust! Come on in and play!",
}


@cue(*BARKER, **max_len(4.0))
def barker(t, n, i):
    t.speak(BARKER[n], n + ".voice", "en-us+m3", 165, 38 + 6 * i)
    return t.fx(n + ".voice", n, "rate", "-v", RATE, "highpass", 550, "lowpass", 3400,
                "overdrive", 14, 35, "equalizer", 1800, "1q", 6,
                "echo", 0.85, 0.6, 55, 0.22, "gain", "-n", -6)


# ---------------------------------------------------------------- driver


def render(names, out_dir, soundfont, jobs):
    os.makedirs(out_dir, exist_ok=True)
    work = os.path.join(out_dir, ".work")
    shutil.rmtree(work, ignore_errors=True)

    def one(name):
        recipe, finish = CUES[name]
        t = Tools(os.path.join(work, name), soundfont)
        made = recipe(t)
        dest = os.path.join(out_dir, name + ".wav")
        tmp = dest + ".tmp.wav"
        t.finish(made, tmp, **finish)
        os.replace(tmp, dest)

    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for f in [pool.submit(one, n) for n in names]:
            f.result()
    shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out_dir")
    ap.add_argument("--soundfont", required=True)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--list", action="store_true", help="print the cue names and stop")
    a = ap.parse_args()
    if a.list:
        print("\n".join(CUES))
        return 0
    names = a.only or list(CUES)
    unknown = [n for n in names if n not in CUES]
    if unknown:
        print("render.py: no cue " + ", ".join(unknown), file=sys.stderr)
        return 2
    try:
        render(names, a.out_dir, a.soundfont, a.jobs)
    except RuntimeError as e:
        print("render.py: " + str(e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
