#!/usr/bin/python3
"""Makes the demo users' own songs: a few seconds of a tune each, encoded by
lame at the bit rate given, with an ID3v2.3 tag in plain Latin-1 (artist,
title, album, year, an English comment) that both tag readers read as it
stands.

Usage: /usr/bin/python3 make_demo_songs.py FOLDER jonas|ona

A song already there is kept when its tag is the one written here (earlier
demos wrote a comment in Lithuanian, which the default reader shows with
its language code).
"""

import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

from mutagen.id3 import COMM, ID3, TALB, TIT2, TPE1, TYER

SONGS = {
    "jonas": [
        ("Jurga", "Nebijok", "Aukso pieva", "2005", 128, 440),
        ("Mango", "Tavo akys", "Mango", "1998", 192, 494),
        ("Biplan", "Vakaro daina", "Kitoks", "2003", 320, 523),
        ("Skamp", "Blue Pills", "Green", "2002", "vbr", 587),
        ("Mano Juodaragis", "Sapnas", "Sapnai", "2009", 160, 392),
    ],
    "ona": [
        ("Antis", "Zuvedra", "Antis", "1989", 128, 330),
        ("Foje", "Laikas", "Kitoks pasaulis", "1994", 192, 349),
        ("Andrius Mamontovas", "Tas, kuris esi tu", "Geltona", "2001", 160, 370),
        ("Queen", "Innuendo", "Innuendo", "1991", 320, 415),
    ],
}


def tune(path, pitch):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        frames = bytearray()
        for i in range(44100 * 4):
            note = pitch * (1.5 if (i // 11025) % 2 else 1.0)
            fade = min(1.0, i / 2000.0, (44100 * 4 - i) / 4000.0)
            a = int(6000 * fade * math.sin(i * 2 * math.pi * note / 44100))
            frames += struct.pack("<hh", a, a)
        w.writeframes(bytes(frames))


def made_here(path):
    try:
        return [(c.lang, c.text) for c in ID3(path).getall("COMM")] == [("eng", ["demo"])]
    except Exception:
        return False


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in SONGS:
        sys.exit("usage: make_demo_songs.py FOLDER jonas|ona")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for artist, title, album, year, rate, pitch in SONGS[sys.argv[2]]:
            path = os.path.join(folder, "%s - %s.mp3" % (artist, title))
            if os.path.exists(path) and made_here(path):
                continue
            wav = os.path.join(work, "tune.wav")
            tune(wav, pitch)
            options = ["-V", "2"] if rate == "vbr" else ["-b", str(rate), "--cbr"]
            subprocess.run(["lame", "--quiet", *options, wav, path], check=True)
            tag = ID3()
            for frame in (TPE1(encoding=0, text=artist), TIT2(encoding=0, text=title), TALB(encoding=0, text=album),
                          TYER(encoding=0, text=year), COMM(encoding=0, lang="eng", desc="", text="demo")):
                tag.add(frame)
            tag.save(path, v2_version=3)


if __name__ == "__main__":
    main()
