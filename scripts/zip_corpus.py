#!/usr/bin/env python3
"""Writes the ZIP benchmark corpus: deterministic text, random binary data, already
compressed data and a folder of 20,000 small files (about 200 MB in all).

usage: zip_corpus.py CORPUS_FOLDER
       zip_corpus.py --big FILE SIZE_MB   (one large file of mixed text and random data)

The same seed gives the same bytes on every machine, so sizes compare across runs.
"""
import os
import random
import sys
import zlib

MB = 1 << 20


def vocabulary(rng, count=6000):
    letters = "etaoinshrdlcumwfgypbvkjxqz"
    weights = [12.7, 9.1, 8.2, 7.5, 7.0, 6.7, 6.3, 6.1, 6.0, 4.3, 4.0, 2.8, 2.8, 2.4, 2.4,
               2.2, 2.0, 2.0, 1.9, 1.5, 1.0, 0.8, 0.2, 0.2, 0.1, 0.1]
    words = set()
    while len(words) < count:
        length = max(1, int(rng.gauss(5.5, 2.5)))
        words.add("".join(rng.choices(letters, weights, k=length)))
    return sorted(words)


class TextSource:
    """Pseudo-English lines with Zipf-distributed words: compresses like prose (about 3:1)."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.words = vocabulary(self.rng)
        self.weights = [1.0 / (rank + 1) for rank in range(len(self.words))]

    def block(self, size):
        out = []
        total = 0
        while total < size:
            words = self.rng.choices(self.words, self.weights, k=4096)
            lines = []
            for start in range(0, len(words), 12):
                line = " ".join(words[start:start + 12])
                lines.append(line[:1].upper() + line[1:] + ".")
            chunk = ("\n".join(lines) + "\n").encode()
            out.append(chunk)
            total += len(chunk)
        return b"".join(out)[:size]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_corpus(root):
    text = TextSource(1)
    for i in range(6):
        write(f"{root}/text/book{i}.txt", text.block(10 * MB))

    rng = random.Random(2)
    for i in range(4):
        write(f"{root}/binary/random{i}.bin", rng.randbytes(10 * MB))

    # Already compressed: deflate streams, as in images, archives or compressed logs.
    packed = TextSource(3)
    for i in range(4):
        data = b""
        while len(data) < 10 * MB:
            data += zlib.compress(packed.block(4 * MB), 6)
        write(f"{root}/compressed/packed{i}.z", data[:10 * MB])

    small = TextSource(4)
    sizes = random.Random(5)
    pool = small.block(8 * MB)
    for i in range(20000):
        size = int(sizes.expovariate(1 / 2200)) % 16384
        start = sizes.randrange(0, len(pool) - size)
        write(f"{root}/small/d{i // 1000:02d}/f{i:05d}.txt", pool[start:start + size])


def make_big(path, size_mb):
    # Half text, half random, interleaved in 1 MB pieces: deflate works on every piece.
    text = TextSource(6).block(MB)
    rng = random.Random(7)
    with open(path, "wb") as f:
        for i in range(size_mb):
            f.write(text if i % 2 == 0 else rng.randbytes(MB))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--big":
        make_big(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 2:
        make_corpus(sys.argv[1])
    else:
        sys.exit(__doc__)
