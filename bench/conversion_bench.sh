#!/bin/sh
# Measures "Start Converting" (the real main window, offscreen) on 200 small PNG files and on
# 20 large ones (1600 x 1200, photo-like), with one converter at a time and with one per
# core, beside a shell loop that calls the same converter once per file and beside
# `mogrify -path OUT -transparent white` on the same files. Prints the times and the ratios.
#   bench/conversion_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# BENCH_RUNS sets how many times the small-file set is measured (default 3; the best counts),
# BENCH_LARGE_RUNS the same for the large set (default 1), BENCH_SETS which sets to measure
# (default "small large"). Each round measures the four ways one after the other, so other
# work on the machine weighs on all of them alike; the load average is shown with the figures.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
SMALL_RUNS=${BENCH_RUNS:-3}
LARGE_RUNS=${BENCH_LARGE_RUNS:-1}
SETS=${BENCH_SETS:-small large}

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target conversionbench -j"$(nproc)" >/dev/null
BENCH="$BUILD_DIR/bench/conversionbench"

CONVERT=$(command -v magick || command -v convert || true)
MOGRIFY=$(command -v mogrify || true)
if [ -z "$CONVERT" ] || [ -z "$MOGRIFY" ]; then
    echo "ImageMagick is not installed (package imagemagick)." >&2
    exit 1
fi
CORES=$(nproc)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Desktop" "$WORK/small" "$WORK/large"
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "Drawing the images in $WORK ..."
"$CONVERT" -size 128x128 xc:white -fill '#3a7bd5' -draw 'circle 64,64 64,24' \
    -fill '#e4572e' -draw 'rectangle 8,8 40,40' "$WORK/small.png"
"$CONVERT" -seed 7 -size 1600x1200 plasma:fractal -fill white -draw 'rectangle 100,100 500,400' "$WORK/large.png"
for i in $(seq -w 1 200); do cp "$WORK/small.png" "$WORK/small/s$i.png"; done
for i in $(seq -w 1 20); do cp "$WORK/large.png" "$WORK/large/l$i.png"; done
ls "$WORK"/small/*.png > "$WORK/small.list"
ls "$WORK"/large/*.png > "$WORK/large.list"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b + 0 < a + 0) print b; else print a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
fresh() { rm -rf "$WORK/out"; mkdir "$WORK/out"; }

loop() {
    fresh
    start=$(now)
    for f in "$WORK/$1"/*.png; do
        "$CONVERT" "$f" -transparent white "$WORK/out/${f##*/}"
    done
    elapsed "$start" "$(now)"
}

mogrify_all() {
    fresh
    start=$(now)
    "$MOGRIFY" -path "$WORK/out" -transparent white "$WORK/$1"/*.png
    elapsed "$start" "$(now)"
}

# Prints the run's own time, and keeps the whole process's time in $WORK/whole.
program() {
    fresh
    start=$(now)
    "$BENCH" --jobs "$2" --into "$WORK/out" --list "$WORK/$1.list" > "$WORK/bench.out"
    elapsed "$start" "$(now)" > "$WORK/whole"
    count=$(ls "$WORK/out" | wc -l)
    if [ "$count" -ne "$(wc -l < "$WORK/$1.list")" ]; then
        echo "the run left $count outputs" >&2
        exit 1
    fi
    sed -n 's/^run seconds: //p' "$WORK/bench.out"
}

measure() {
    set_name=$1
    runs=$2
    t_loop="" t_mogrify="" t_one="" t_all="" w_one="" w_all=""
    "$CONVERT" "$WORK/small.png" -transparent white "$WORK/warm.png" # warm the converter's files
    for run in $(seq "$runs"); do
        t_loop=$(best "$t_loop" "$(loop "$set_name")")
        t_mogrify=$(best "$t_mogrify" "$(mogrify_all "$set_name")")
        t_one=$(best "$t_one" "$(program "$set_name" 1)")
        w_one=$(best "$w_one" "$(cat "$WORK/whole")")
        t_all=$(best "$t_all" "$(program "$set_name" "$CORES")")
        w_all=$(best "$w_all" "$(cat "$WORK/whole")")
    done
    echo "$set_name shell loop (s): $t_loop"
    echo "$set_name mogrify (s): $t_mogrify"
    echo "$set_name run K=1 (s): $t_one"
    echo "$set_name run K=$CORES (s): $t_all"
    echo "$set_name whole program K=1 (s): $w_one"
    echo "$set_name whole program K=$CORES (s): $w_all"
    echo "$set_name K=1 / loop: $(ratio "$t_one" "$t_loop")"
    echo "$set_name K=$CORES / loop: $(ratio "$t_all" "$t_loop")"
    echo "$set_name K=$CORES / mogrify: $(ratio "$t_all" "$t_mogrify")"
}

echo "Converter: $CONVERT; cores: $CORES"
for set_name in $SETS; do
    echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    case $set_name in
    small)
        echo "Small: 200 PNG files of 128 x 128, best of $SMALL_RUNS"
        measure small "$SMALL_RUNS"
        ;;
    large)
        echo "Large: 20 PNG files of 1600 x 1200, best of $LARGE_RUNS"
        measure large "$LARGE_RUNS"
        ;;
    esac
    echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
done
