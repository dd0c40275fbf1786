"""Tools for making the game's sound cues from text: a small MIDI writer and
the sox, fluidsynth and espeak-ng steps that every cue goes through.

Everything here is reproducible: sox runs repeatable (-R: fixed seeds for its
noise generators) and without dither (-D), fluidsynth writes float samples
(so its own dither never runs), and every output is 16-bit mono PCM at one
rate, normalised to the same peak.
"""
import os
import struct
import subprocess

RATE = 22050          # every cue's sample rate
PEAK_DB = -3          # every cue's peak, dBFS

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """MIDI number of a note name such as "C4", "F#5" or "Bb3" (C4 = 60)."""
    pc = NOTE_NAMES[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        pc += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pc


def hz(name):
    """Frequency of a note name, equal temperament, A4 = 440 Hz."""
    return 440.0 * 2 ** ((note(name) - 69) / 12)


class Score:
    """Notes on a beat grid, written as a one-track MIDI file.

    Times and lengths are in beats; `bpm` sets the tempo. Channel 9 is the
    General MIDI percussion channel."""

    TICKS = 480

    def __init__(self, bpm):
        self.bpm = bpm
        self.events = []  # (tick, order, bytes)

    def _tick(self, beat):
        return int(round(beat * self.TICKS))

    def program(self, ch, prog, beat=0):
        self.events.append((self._tick(beat), 0, bytes([0xC0 | ch, prog])))
        return self

    def control(self, ch, number, value, beat=0):
        self.events.append((self._tick(beat), 0, bytes([0xB0 | ch, number, value])))
        return self

    def bend(self, ch, beat, semitones):
        """Pitch bend, within the default range of two semitones."""
        v = max(0, min(16383, int(8192 + semitones / 2 * 8191)))
        self.events.append((self._tick(beat), 1, bytes([0xE0 | ch, v & 0x7F, v >> 7])))
        return self

    def note(self, ch, beat, length, pitch, vel=100):
        n = note(pitch) if isinstance(pitch, str) else pitch
        self.events.append((self._tick(beat), 2, bytes([0x90 | ch, n, vel])))
        self.events.append((self._tick(beat + length), -1, bytes([0x80 | ch, n, 0])))
        return self

    def line(self, ch, beat, notes, vel=100, gate=0.9):
        """A melody: (pitch, length) pairs one after the other; None rests."""
        for pitch, length in notes:
            if pitch is not None:
                self.note(ch, beat, length * gate, pitch, vel)
            beat += length
        return beat

    def write(self, path):
        def vlq(n):
            out = [n & 0x7F]
            n >>= 7
            while n:
                out.append(0x80 | (n & 0x7F))
                n >>= 7
            return bytes(reversed(out))

        tempo = int(round(60_000_000 / self.bpm))
        track = vlq(0) + b"\xff\x51\x03" + tempo.to_bytes(3, "big")
        last = 0
        for tick, _, data in sorted(self.events, key=lambda e: (e[0], e[1])):
            track += vlq(tick - last) + data
            last = tick
        track += vlq(0) + b"\xff\x2f\x00"
        with open(path, "wb") as f:
            f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, self.TICKS))
            f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


class Tools:
    """Runs the external programs, writing into one work folder."""

    def __init__(self, work, soundfont, sox="sox", fluidsynth="fluidsynth", espeak="espeak-ng"):
        self.work = work
        self.soundfont = soundfont
        self.sox_bin = sox
        self.fluidsynth_bin = fluidsynth
        self.espeak_bin = espeak
        os.makedirs(work, exist_ok=True)

    def path(self, name):
        """The work file of an intermediate sound (every one is a WAV)."""
        return os.path.join(self.work, name + ".wav")

    def run(self, args):
        r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(args), r.returncode,
                                                       r.stderr.decode(errors="replace").strip()))

    def sox(self, *args):
        """sox, repeatable and without dither, quiet about clipping."""
        self.run([self.sox_bin, "-R", "-D", "-V1"] + [str(a) for a in args])

    def synth(self, out, length, *voices, effects=()):
        """A generated sound: `synth length voice...` then effects, as float WAV."""
        self.sox("-n", "-r", RATE, "-c", 1, "-b", 32, "-e", "floating-point", self.path(out),
                 "synth", length, *voices, *effects)
        return out

    def fx(self, src, out, *effects):
        self.sox(self.path(src), "-b", 32, "-e", "floating-point", self.path(out), *effects)
        return out

    def mix(self, out, *parts):
        """Mixes (name, delay seconds, gain) parts, each padded by its delay."""
        if len(parts) == 1:
            name, delay, gain = parts[0]
            return self.fx(name, out, "vol", gain, "pad", delay)
        args = ["-m"]
        for k, (name, delay, gain) in enumerate(parts):
            padded = self.fx(name, "%s.pad%d" % (out, k), "pad", delay)
            args += ["-v", gain, self.path(padded)]
        self.sox(*args, "-b", 32, "-e", "floating-point", self.path(out))
        return out

    def join(self, out, *parts):
        """Plays the parts one after another."""
        self.sox(*[self.path(p) for p in parts], "-b", 32, "-e", "floating-point", self.path(out))
        return out

    def midi(self, score, out):
        """Renders a score with the General MIDI sound font (reverb and chorus on)."""
        mid = os.path.join(self.work, out + ".mid")
        score.write(mid)
        self.run([self.fluidsynth_bin, "-n", "-i", "-q", "-g", "0.6", "-r", str(RATE),
                  "-o", "synth.cpu-cores=1", "-O", "float", "-T", "wav",
                  "-F", self.path(out), self.soundfont, mid])
        return out

    def speak(self, text, out, voice, speed, pitch):
        self.run([self.espeak_bin, "-v", voice, "-s", str(speed), "-p", str(pitch),
                  "-w", self.path(out), text])
        return out

    def length(self, name):
        r = subprocess.run([self.sox_bin, "--i", "-D", self.path(name)], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise RuntimeError("cannot read " + self.path(name))
        return float(r.stdout)

    def finish(self, src, dest, max_length=None, fade=0.12, trim=True, highpass=True):
        """The last step of every cue: mono, the common rate, silence cut from
        both ends, a 3 ms fade in, at most max_length seconds (fading out over the last
        `fade`), normalised to PEAK_DB, 16-bit PCM. A loop is not trimmed
        and skips the high-pass filter, whose start would break the seam."""
        shaped = src + ".shaped"
        effects = ["remix", "-", "rate", "-v", RATE]
        if trim:
            effects += ["silence", 1, "1s", "-70d", "reverse", "silence", 1, "1s", "-70d", "reverse"]
        self.fx(src, shaped, *effects)
        effects = []
        if trim:
            # A short fade in, so that no cue starts with a click.
            effects += ["fade", "h", 0.003]
        if max_length is not None and self.length(shaped) > max_length:
            effects += ["trim", 0, max_length, "fade", "h", 0, max_length, fade]
        if highpass:
            effects += ["highpass", 25]
        effects += ["gain", "-n", PEAK_DB]
        self.sox(self.path(shaped), "-b", 16, "-e", "signed-integer", dest, *effects)
