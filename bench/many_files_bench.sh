#!/bin/sh
# Measures "Start Converting" (the real main window, shown offscreen, on Vitrello's converter
# programs) on 10,000 small PNG files (8 x 8), beside `mogrify -path OUT -transparent white
# FILES`, the yardstick, on the same files in the same round: the time of the run and its ratio
# to mogrify, the longest time the window went without handling events during the run, and
# the peak memory of each converter and of the whole program (the window's process and its
# converters at once).
#   bench/many_files_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# BENCH_RUNS sets how many rounds are made (default 3), BENCH_FILES the number of files
# (default 10000), BENCH_JOBS the converters at once (default: as the program decides, one per
# core). All the names go to one mogrify on one command line. A time is the best of the
# rounds, the ratio the median of the rounds' own ratios; the longest time without events and
# the memory are the largest of all rounds, the processor time of the window's process and of
# the converters the least of them. The load average is shown before and after each
# round: the longest stretch without events comes with the time the window's thread worked in
# it, and a stretch it mostly spent waiting points at other work on the machine holding the
# processors.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
RUNS=${BENCH_RUNS:-3}
FILES=${BENCH_FILES:-10000}
JOBS=${BENCH_JOBS:-0}
RATIO_TARGET=0.6
GAP_TARGET_MS=100
PEAK_TARGET_MB=200

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target manyfilesbench -j"$(nproc)" >/dev/null
BENCH="$BUILD_DIR/bench/manyfilesbench"
# The converter built with the bench program, unless VITRELLO_CONVERTER names another.
CONVERTER=${VITRELLO_CONVERTER:-$(cd "$BUILD_DIR" && pwd)/vitrello-convert}
export VITRELLO_CONVERTER="$CONVERTER"
MOGRIFY=$(command -v mogrify || true)
if [ -z "$MOGRIFY" ]; then
    echo "ImageMagick is not installed (package imagemagick)." >&2
    exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK/home" TMPDIR="$WORK/tmp"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Desktop" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"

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
largest() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b + 0 > a + 0) print b; else print a }'; }
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
figure() { awk -v key="$1" '$1 == key { $1 = ""; sub(/^ /, ""); print }' "$WORK/bench.out"; }
verdict() { awk -v v="$1" -v t="$2" -v strict="$3" 'BEGIN { print ((strict ? v < t : v <= t) ? "PASS" : "FAIL") }'; }
fresh() { rm -rf "$WORK/out"; mkdir "$WORK/out"; }

echo "Converter: $CONVERTER; mogrify: $MOGRIFY; cores: $(nproc)"
first_load=$(cut -d' ' -f1-3 /proc/loadavg)
mogrify_s="" run_s="" whole_s="" ratios="" gap="" gap_at="" gap_cpu="" before="" after=""
window="" converter="" converters="" whole_peak="" summed="" window_cpu="" converters_cpu=""
for run in $(seq "$RUNS"); do
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    fresh
    start=$(date +%s.%N)
    "$MOGRIFY" -path "$WORK/out" -transparent white "$WORK/in"/*.png
    mogrify_run=$(elapsed "$start")
    if [ "$(ls "$WORK/out" | wc -l)" -ne "$FILES" ]; then
        echo "mogrify left $(ls "$WORK/out" | wc -l) outputs" >&2
        exit 1
    fi

    fresh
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
    echo "round $run: mogrify_s $mogrify_run $(tr '\n' ' ' < "$WORK/bench.out")whole_s $whole;" \
         "load before $load_before, after $load_after"
    mogrify_s=$(best "$mogrify_s" "$mogrify_run")
    run_s=$(best "$run_s" "$(figure run_s)")
    whole_s=$(best "$whole_s" "$whole")
    ratios="$ratios $(ratio "$(figure run_s)" "$mogrify_run")"
    if [ -z "$gap" ] || [ "$(largest "$gap" "$(figure longest_gap_ms)")" != "$gap" ]; then
        gap=$(figure longest_gap_ms)
        gap_at=$(figure longest_gap_at_s)
        gap_cpu=$(figure longest_gap_cpu_ms)
    fi
    before=$(largest "$before" "$(figure rss_before_run_mb)")
    after=$(largest "$after" "$(figure rss_after_run_mb)")
    window=$(largest "$window" "$(figure window_peak_mb)")
    converter=$(largest "$converter" "$(figure converter_peak_mb)")
    whole_peak=$(largest "$whole_peak" "$(figure whole_peak_mb)")
    summed=$(largest "$summed" "$(figure peaks_summed_mb)")
    window_cpu=$(best "$window_cpu" "$(figure window_cpu_s)")
    converters_cpu=$(best "$converters_cpu" "$(figure converters_cpu_s)")
    converters=$(figure converters_started)
    jobs=$(figure converters_at_once)
done
ratio_median=$(echo "$ratios" | median)

echo
echo "Over $RUNS rounds:"
echo "files: $FILES"
echo "converters at once: $jobs"
echo "mogrify: $mogrify_s s"
echo "run time: $run_s s"
echo "whole program: $whole_s s"
echo "run time per file: $(awk -v t="$run_s" -v n="$FILES" 'BEGIN { printf "%.3f", t * 1000 / n }') ms"
echo "processor time per file, window's process: $(awk -v t="$window_cpu" -v n="$FILES" 'BEGIN { printf "%.3f", t * 1000 / n }') ms"
echo "processor time per file, converters: $(awk -v t="$converters_cpu" -v n="$FILES" 'BEGIN { printf "%.3f", t * 1000 / n }') ms"
echo "run / mogrify: $ratio_median  (target: at most $RATIO_TARGET) $(verdict "$ratio_median" "$RATIO_TARGET" 0)"
echo "longest time without handling events: $gap ms  (target: at most $GAP_TARGET_MS ms) $(verdict "$gap" "$GAP_TARGET_MS" 0)"
echo "that stretch began after: $gap_at s"
echo "the window's thread working in that stretch: $gap_cpu ms"
echo "converters started in a run: $converters"
echo "converter peak memory, largest: $converter MB"
echo "window's process peak memory: $window MB"
echo "whole program peak memory: $whole_peak MB  (target: under $PEAK_TARGET_MB MB) $(verdict "$whole_peak" "$PEAK_TARGET_MB" 1)"
echo "window's and converters' peaks summed: $summed MB"
echo "memory with the list filled, before the run: $before MB"
echo "memory held after the run: $after MB"
echo "load average before the rounds (1, 5, 15 min): $first_load"
echo "load average after the rounds (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
