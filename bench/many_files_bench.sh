#!/bin/sh
# Measures "Start Converting" (the real main window, offscreen) on 10,000 list entries, with a
# stand-in converter that only copies its input to its output, so the figures are those of the
# program that starts the converters: the time of the run, the longest time the window went
# without handling events during it, and the program's peak memory.
#   bench/many_files_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# BENCH_RUNS sets how many runs are made (default 3; each figure's best counts), BENCH_FILES
# the number of entries (default 10000), BENCH_JOBS the converters at once (default: as the
# program decides, one per core). The load average is shown before and after each run: the
# longest stretch without events comes with the time the window's thread worked in it, and a
# stretch it mostly spent waiting points at other work on the machine holding the processors.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
RUNS=${BENCH_RUNS:-3}
FILES=${BENCH_FILES:-10000}
JOBS=${BENCH_JOBS:-0}
PEAK_TARGET_MB=200
GAP_TARGET_MS=100

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target manyfilesbench standinconverter -j"$(nproc)" >/dev/null
BENCH="$BUILD_DIR/bench/manyfilesbench"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK/home" TMPDIR="$WORK/tmp"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Desktop" "$TMPDIR" "$WORK/standin"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The run looks the converter up on the PATH as "magick", else "convert".
STANDIN=$(cd "$BUILD_DIR/bench" && pwd)/standinconverter
ln -s "$STANDIN" "$WORK/standin/magick"
ln -s "$STANDIN" "$WORK/standin/convert"
export PATH="$WORK/standin:$PATH"

echo "Writing $FILES small PNG files in $WORK/in ..."
python3 - "$WORK/in" "$FILES" "$WORK/files.list" <<'PY'
import os, struct, sys, zlib
folder, count, listing = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
# An 8 x 8 white picture with a blue square in it.
rows = b"".join(b"\0" + b"".join(b"\x3a\x7b\xd5" if 2 <= x < 6 and 2 <= y < 6 else b"\xff\xff\xff"
                                 for x in range(8)) for y in range(8))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
os.makedirs(folder)
with open(listing, "w") as out:
    for n in range(1, count + 1):
        path = os.path.join(folder, "picture_%05d.png" % n)
        with open(path, "wb") as f:
            f.write(png)
        out.write(path + "\n")
PY

best() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b + 0 < a + 0) print b; else print a }'; }
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'; }
figure() { awk -v key="$1" '$1 == key { print $2 }' "$WORK/bench.out"; }
verdict() { awk -v v="$1" -v t="$2" -v strict="$3" 'BEGIN { print ((strict ? v < t : v <= t) ? "PASS" : "FAIL") }'; }

echo "Stand-in converter: $STANDIN; cores: $(nproc)"
first_load=$(cut -d' ' -f1-3 /proc/loadavg)
run_s="" whole_s="" gap="" gap_at="" gap_cpu="" peak="" before="" after=""
for run in $(seq "$RUNS"); do
    rm -rf "$WORK/out"
    mkdir "$WORK/out"
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    start=$(date +%s.%N)
    if ! "$BENCH" --jobs "$JOBS" --into "$WORK/out" --list "$WORK/files.list" > "$WORK/bench.out"; then
        echo "run $run did not end with \"Done.\" alone" >&2
        exit 1
    fi
    whole=$(elapsed "$start")
    load_after=$(cut -d' ' -f1-3 /proc/loadavg)
    outputs=$(ls "$WORK/out" | wc -l)
    if [ "$outputs" -ne "$FILES" ] || [ "$(figure converted)" -ne "$FILES" ]; then
        echo "run $run left $outputs outputs and reported $(figure converted) converted" >&2
        exit 1
    fi
    echo "run $run: $(tr '\n' ' ' < "$WORK/bench.out")whole_s $whole; load before $load_before, after $load_after"
    run_s=$(best "$run_s" "$(figure run_s)")
    whole_s=$(best "$whole_s" "$whole")
    if [ -z "$gap" ] || [ "$(best "$gap" "$(figure longest_gap_ms)")" != "$gap" ]; then
        gap=$(figure longest_gap_ms)
        gap_at=$(figure longest_gap_at_s)
        gap_cpu=$(figure longest_gap_cpu_ms)
    fi
    peak=$(best "$peak" "$(figure peak_rss_mb)")
    before=$(best "$before" "$(figure rss_before_run_mb)")
    after=$(best "$after" "$(figure rss_after_run_mb)")
    jobs=$(figure converters_at_once)
done

echo
echo "Best of $RUNS runs:"
echo "list entries: $FILES"
echo "converters at once: $jobs"
echo "run time: $run_s s"
echo "whole program: $whole_s s"
echo "run time per entry: $(awk -v t="$run_s" -v n="$FILES" 'BEGIN { printf "%.2f", t * 1000 / n }') ms"
echo "longest time without handling events: $gap ms  (target: at most $GAP_TARGET_MS ms) $(verdict "$gap" "$GAP_TARGET_MS" 0)"
echo "that stretch began after: $gap_at s"
echo "the window's thread working in that stretch: $gap_cpu ms"
echo "peak memory: $peak MB  (target: under $PEAK_TARGET_MB MB) $(verdict "$peak" "$PEAK_TARGET_MB" 1)"
echo "memory with the list filled, before the run: $before MB"
echo "memory held after the run: $after MB"
echo "load average before the runs (1, 5, 15 min): $first_load"
echo "load average after the runs (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
