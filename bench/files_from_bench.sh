#!/bin/sh
# Measures `vitrello --convert --files-from LIST -0` on long lists:
#  1. a list of BENCH_PATHS paths (default 1,000,000) of files that do not exist, so that every
#     file fails at once and the figure is what the list and the run's record of each file
#     cost: the peak memory above that of an empty list, per path and beside the list's size;
#  2. BENCH_FILES small PNG files (8 x 8, default 10,000) converted from a list with --json,
#     beside the yardstick `xargs -0 mogrify -path OUT -transparent white` on the same list,
#     and run again with --skip-existing, which finds every result there and skips it.
#   bench/files_from_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# One round; the load average before and after is shown.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
PATHS=${BENCH_PATHS:-1000000}
FILES=${BENCH_FILES:-10000}

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target vitrello vitrello-convert -j"$(nproc)" >/dev/null
PROGRAM=$(cd "$BUILD_DIR" && pwd)/vitrello
export VITRELLO_CONVERTER=${VITRELLO_CONVERTER:-$(cd "$BUILD_DIR" && pwd)/vitrello-convert}
for tool in mogrify python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
export XDG_CONFIG_HOME="$WORK/config" HOME="$WORK/home" TMPDIR="$WORK/tmp"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$TMPDIR" "$WORK/out" "$WORK/out-mogrify"
cd "$WORK"

echo "Cores: $(nproc)"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# Peak memory (kB) and wall time (s) of a command, its output thrown away: "KB SECONDS".
measure() {
    /usr/bin/time -f '%M %e' -o measured "$@" >/dev/null 2>&1 || true
    tail -n 1 measured
}

python3 - "$WORK" "$PATHS" "$FILES" <<'PY'
import os, struct, sys, zlib
work, paths, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(os.path.join(work, "absent.list"), "wb") as out:
    for n in range(paths):
        out.write(b"%s/absent/folder%04d/picture-%07d.png\0" % (work.encode(), n % 1000, n))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"".join(b"\x3a\x7b\xd5" if 2 <= x < 6 and 2 <= y < 6 else b"\xff\xff\xff"
                                 for x in range(8)) for y in range(8))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
os.makedirs(os.path.join(work, "in"))
with open(os.path.join(work, "files.list"), "wb") as out:
    for n in range(files):
        path = os.path.join(work, "in", "picture-%06d.png" % n)
        with open(path, "wb") as picture:
            picture.write(png)
        out.write(path.encode() + b"\0")
PY

: > empty.list
set -- $(measure "$PROGRAM" --convert --output out --json --files-from empty.list -0)
base_kb=$1
set -- $(measure "$PROGRAM" --convert --output out --json --files-from absent.list -0)
absent_kb=$1 absent_s=$2
list_bytes=$(stat -c %s absent.list)

set -- $(measure "$PROGRAM" --convert --output out --json --files-from files.list -0)
files_kb=$1 files_s=$2
converted=$(find out -name '*.png' | wc -l)
set -- $(measure xargs -0 -a files.list mogrify -path out-mogrify -transparent white)
mogrify_s=$2
set -- $(measure "$PROGRAM" --convert --output out --json --skip-existing --files-from files.list -0)
skip_s=$2

echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - <<PY
paths, files = $PATHS, $FILES
base, absent, conv = $base_kb, $absent_kb, $files_kb
print("absent paths listed: %d" % paths)
print("list size: %.1f MB (%.0f bytes a path)" % ($list_bytes / 1e6, $list_bytes / paths))
print("peak memory, empty list: %.1f MB" % (base / 1024))
print("peak memory, absent paths: %.1f MB" % (absent / 1024))
print("memory per listed path: %.0f bytes" % ((absent - base) * 1024 / paths))
print("memory / list size: %.1f" % ((absent - base) * 1024 / $list_bytes))
print("time for the absent paths: %.1f s" % $absent_s)
print("files converted from the list: %d of %d" % ($converted, files))
print("vitrello --files-from time: %.2f s" % $files_s)
print("xargs mogrify time: %.2f s" % $mogrify_s)
print("ratio to mogrify: %.2f" % ($files_s / $mogrify_s))
print("memory per converted file: %.0f bytes" % ((conv - base) * 1024 / files))
print("--skip-existing run, all skipped: %.2f s" % $skip_s)
PY
