#!/bin/sh
# One small picture (128 x 128 PNG) from the command line: the wall time of the whole
# `vitrello --convert --tolerance 10 --output DIR small.png` (the program's start, its
# converter's start and the file) beside `mogrify -fuzz 10% -transparent white small.png` on a
# fresh copy of the same file, the two in turns, and the wall time of `vitrello --version`
# alone, which is the program's own start and end. Prints the median times and the median of
# the rounds' own ratios to mogrify.
#   bench/startup_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# BENCH_RUNS sets the rounds (default 21). The copy for mogrify is made, and the previous
# result removed, outside the timed part.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
RUNS=${BENCH_RUNS:-21}
TARGET=1.2

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target vitrello vitrello-convert -j"$(nproc)" >/dev/null
VITRELLO="$(cd "$BUILD_DIR" && pwd)/vitrello"
if ! command -v mogrify >/dev/null || ! command -v convert >/dev/null; then
    echo "ImageMagick is not installed (package imagemagick)." >&2
    exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
# No display, as in a script; a private home and config folder.
export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK/home"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM VITRELLO_CONVERTER
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$WORK/in" "$WORK/out" "$WORK/theirs"
mkdir -m 700 "$XDG_RUNTIME_DIR"

convert -size 128x128 xc:white -fill '#3a7bd5' -draw 'circle 64,64 64,24' \
    -fill '#e4572e' -draw 'rectangle 8,8 40,40' "$WORK/in/small.png"

# The rounds are timed from one Python process, so that no timing program's own start is
# counted in either figure.
python3 - "$RUNS" "$TARGET" "$VITRELLO" "$WORK" <<'EOF'
import os, shutil, statistics, subprocess, sys, time

runs, target, vitrello, work = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4]
small = os.path.join(work, "in", "small.png")
result = os.path.join(work, "out", "small.png")
copy = os.path.join(work, "theirs", "small.png")

def load():
    with open("/proc/loadavg") as averages:
        return " ".join(averages.read().split()[:3])

load_before = load()

def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s failed (%d): %s" % (command[0], done.returncode, done.stderr.decode(errors="replace")))
    return wall

ours, theirs, version, ratios, version_ratios = [], [], [], [], []
for run in range(1, runs + 1):
    if os.path.exists(result):
        os.remove(result)
    shutil.copyfile(small, copy)
    o = timed([vitrello, "--convert", "--tolerance", "10", "--output", os.path.dirname(result), small])
    t = timed(["mogrify", "-fuzz", "10%", "-transparent", "white", copy])
    v = timed([vitrello, "--version"])
    print("round %d: vitrello --convert %.4f s, mogrify %.4f s, vitrello --version %.4f s" % (run, o, t, v))
    ours.append(o); theirs.append(t); version.append(v)
    ratios.append(o / t); version_ratios.append(v / t)

# The two results must show the same picture, or the comparison means nothing.
same = subprocess.run(["compare", "-metric", "AE", result, copy, "null:"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
differing = same.stderr.decode().strip()
ratio = statistics.median(ratios)
print()
print("Over %d rounds:" % runs)
print("cores: %d" % os.cpu_count())
print("load average before the rounds (1, 5, 15 min): %s" % load_before)
print("picture: 128x128 PNG, tolerance 10 %%, %d bytes" % os.path.getsize(small))
print("vitrello --convert, one small file, wall time: %.4f s" % statistics.median(ours))
print("mogrify -fuzz 10%% -transparent white, wall time: %.4f s" % statistics.median(theirs))
print("vitrello --convert / mogrify: %.3f  (target: at most %.1f) %s"
      % (ratio, target, "PASS" if ratio <= target else "FAIL"))
print("vitrello --version, wall time: %.4f s" % statistics.median(version))
print("vitrello --version / mogrify: %.3f" % statistics.median(version_ratios))
print("pixels that differ from mogrify's result: %s" % differing)
print("load average after the rounds (1, 5, 15 min): %s" % load())
EOF
