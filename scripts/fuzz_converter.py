#!/usr/bin/env python3
"""Mutation fuzz of the converter program on damaged everyday pictures.

    scripts/fuzz_converter.py [--count N] [--seed S] CONVERTER...

Draws everyday pictures of every format Vitrello converts (with the command-line `convert`),
changes, drops or cuts off a few bytes of each to make COUNT damaged files, and hands every one
of them twice to one long-lived CONVERTER process, as Vitrello does (all files, then all files
again in reverse order, so that each time other pictures came before). The command-line
converter reads each file once to learn whether ImageMagick raises an error for it. For each
CONVERTER it prints how many files were answered "done", how many of those although ImageMagick
raised an error, how many got different answers or pixels on the two runs, and how many files
the converter did not live through. A trusted converter has 0 in the last three figures.
"""
import argparse
import hashlib
import os
import random
import socket
import subprocess
import sys
import tempfile

SCENE = ['-size', '96x64', 'gradient:red-blue', '-fill', 'white', '-draw', 'rectangle 4,4 30,30',
         '-fill', 'lime', '-draw', 'circle 60,30 70,30']
# Frames of different sizes at their own places on the canvas.
ANIMATION = ['-delay', '10', '(', '-size', '64x48', 'xc:red', '-fill', 'white', '-draw', 'rectangle 5,5 20,20', ')',
             '(', '-size', '32x24', 'xc:blue', '-fill', 'white', '-draw', 'rectangle 2,2 10,10', '-repage', '+10+8',
             ')', '(', '-size', '20x20', 'xc:yellow', '-repage', '+40+20', ')', '-loop', '0']
# Name, drawing and options of each everyday picture.
PICTURES = [
    ('png8.png', SCENE, []), ('png16.png', SCENE, ['-depth', '16']), ('palette.png', SCENE, ['-colors', '16']),
    ('still.gif', SCENE, []), ('baseline.jpg', SCENE, []), ('progressive.jpg', SCENE, ['-interlace', 'Plane']),
    ('picture.bmp', SCENE, []), ('none.tif', SCENE, ['-compress', 'None']), ('lzw.tif', SCENE, ['-compress', 'LZW']),
    ('zip.tif', SCENE, ['-compress', 'Zip']), ('jpeg.tif', SCENE, ['-compress', 'JPEG']),
    ('strips.tif', SCENE, ['-define', 'tiff:rows-per-strip=4', '-compress', 'None']),
    ('lossy.webp', SCENE, []), ('lossless.webp', SCENE, ['-define', 'webp:lossless=true']),
    ('icon.ico', SCENE, ['-resize', '32x32']), ('animation.webp', ANIMATION, []), ('animation.gif', ANIMATION, []),
]


def mutated(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        at = rng.randrange(len(data))
        kind = rng.random()
        if kind < 0.5:
            data[at] = rng.randrange(256)
        elif kind < 0.8:
            data[at] ^= 1 << rng.randrange(8)
        elif kind < 0.9:
            del data[at:at + rng.randint(1, 64)]
        else:
            del data[max(16, at):]
    return bytes(data)


class Converter:
    """One converter process, restarted when it dies, fed one file at a time."""

    def __init__(self, program, folder):
        self.program = program
        self.output = os.path.join(folder, 'result')
        self.kept = os.path.join(folder, 'kept')
        os.makedirs(self.kept, exist_ok=True)
        self.deaths = set()
        self.start()

    def start(self):
        self.socket, end = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        # The converter finds its end of the socket as file descriptor 3.
        self.process = subprocess.Popen([self.program], pass_fds=(3, end.fileno()),
                                        preexec_fn=lambda: os.dup2(end.fileno(), 3), stderr=subprocess.DEVNULL)
        end.close()

    def stop(self):
        self.socket.close()
        self.process.wait()

    def convert(self, path):
        """("done", a kept copy of the result) or ("failed"/"died", the reply)."""
        source = os.open(path, os.O_RDONLY)
        result = os.open(self.output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        try:
            socket.send_fds(self.socket, [b'convert\ncolour=white\ntolerance=0\nextension=\n'], [source, result])
            reply = self.socket.recv(65536).decode('utf-8', 'replace')
        except OSError:
            reply = ''
        os.close(source)
        os.close(result)
        if not reply:
            self.stop()
            self.deaths.add(path)
            self.start()
            return 'died', ''
        answer = reply.split('\n', 1)[0]
        if answer != 'done':
            return answer, reply.replace('\n', ' ')
        with open(self.output, 'rb') as file:
            data = file.read()
        kept = os.path.join(self.kept, hashlib.sha1(data).hexdigest())
        with open(kept, 'wb') as file:
            file.write(data)
        return answer, kept


def pixels(outcome):
    answer, detail = outcome
    if answer != 'done':
        return outcome
    # Compared by their pixels: a PNG also holds the time it was written.
    return subprocess.run(['convert', detail, '-depth', '16', 'rgba:-'], capture_output=True).stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--count', type=int, default=3000, help='damaged files to make (3000)')
    parser.add_argument('--seed', type=int, default=1, help='seed of the changes (1)')
    parser.add_argument('converters', nargs='+', metavar='CONVERTER')
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix='vitrello-fuzz-') as folder:
        originals = []
        for name, drawing, options in PICTURES:
            path = os.path.join(folder, name)
            subprocess.run(['convert'] + drawing + options + [path], check=True)
            with open(path, 'rb') as file:
                originals.append((os.path.splitext(name)[1], file.read()))
        rng = random.Random(arguments.seed)
        damaged = []
        for i in range(arguments.count):
            extension, data = originals[i % len(originals)]
            path = os.path.join(folder, 'damaged%05d%s' % (i, extension))
            with open(path, 'wb') as file:
                file.write(mutated(data, rng))
            damaged.append(path)
        erroneous = {path for path in damaged
                     if b'@ error/' in subprocess.run(['convert', path, 'null:'], capture_output=True).stderr}

        for program in arguments.converters:
            converter = Converter(program, folder)
            first = {path: converter.convert(path) for path in damaged}
            second = {path: converter.convert(path) for path in reversed(damaged)}
            converter.stop()
            done = [path for path in damaged if first[path][0] == 'done']
            done_with_error = [path for path in done if path in erroneous]
            differing = [path for path in damaged if first[path] != second[path] and pixels(first[path]) != pixels(second[path])]
            for path in done_with_error:
                print('done although ImageMagick raised an error:', os.path.basename(path))
            for path in differing:
                print('different on the two runs:', os.path.basename(path))
            print('%s: %d damaged files, %d done, %d done although ImageMagick raised an error, '
                  '%d different on the two runs, %d not lived through'
                  % (program, len(damaged), len(done), len(done_with_error), len(differing), len(converter.deaths)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
