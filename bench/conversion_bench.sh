#!/bin/sh
# Measures "Start Converting" (the real main window, shown offscreen, on Vitrello's converter
# programs) on 200 small PNG files (128 x 128) and on 20 large ones (1600 x 1200, photo-like),
# with one converter (K=1) and with one per core, beside a shell loop that calls ImageMagick's
# convert once per file and beside `mogrify -path OUT -transparent white FILES`, the yardstick,
# on the same files. Prints the times, the ratios to mogrify and the peak memory of the
# converters and of the whole program (the window's process and its converters at once).
#   bench/conversion_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# BENCH_RUNS sets how many rounds measure the small-file set (default 5), BENCH_LARGE_RUNS the
# same for the large set (default 1), BENCH_SETS which sets to measure (default "small large").
# Each round measures the four ways one after the other on the same files, so other work on
# the machine weighs on all of them alike. A time is the best of the rounds; a ratio is the
# median of the rounds' own ratios, each taken within one round; a memory figure is the largest
# of the rounds. The load average is shown before and after each set.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
SMALL_RUNS=${BENCH_RUNS:-5}
LARGE_RUNS=${BENCH_LARGE_RUNS:-1}
SETS=${BENCH_SETS:-small large}

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target conversionbench -j"$(nproc)" >/dev/null
BENCH="$BUILD_DIR/bench/conversionbench"
# The converter built with the bench program, unless VITRELLO_CONVERTER names another.
CONVERTER=${VITRELLO_CONVERTER:-$(cd "$BUILD_DIR" && pwd)/vitrello-convert}
export VITRELLO_CONVERTER="$CONVERTER"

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
largest() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b + 0 > a + 0) print b; else print a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
figure() { awk -v key="$1" '$1 == key { $1 = ""; sub(/^ /, ""); print }' "$WORK/bench.out"; }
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

# Runs the window on a set with K converters; the bench program's figures are left in
# $WORK/bench.out, the whole process's time (its start-up and the half second it leaves the
# window before the click included) in $WORK/whole.
program() {
    fresh
    start=$(now)
    if ! "$BENCH" --jobs "$2" --into "$WORK/out" --list "$WORK/$1.list" > "$WORK/bench.out"; then
        echo "the run with K=$2 did not end with \"Done.\" and no failure" >&2
        exit 1
    fi
    elapsed "$start" "$(now)" > "$WORK/whole"
    count=$(ls "$WORK/out" | wc -l)
    if [ "$count" -ne "$(wc -l < "$WORK/$1.list")" ]; then
        echo "the run with K=$2 left $count outputs" >&2
        exit 1
    fi
}

measure() {
    set_name=$1
    runs=$2
    t_loop="" t_mogrify="" t_one="" t_all="" w_one="" w_all=""
    r_loop="" r_one="" r_all="" r_whole="" r_one_loop=""
    c_one="" c_all="" m_one="" m_all=""
    "$CONVERT" "$WORK/small.png" -transparent white "$WORK/warm.png" # warm the library's files
    for run in $(seq "$runs"); do
        loop_s=$(loop "$set_name")
        mogrify_s=$(mogrify_all "$set_name")
        program "$set_name" 1
        one_s=$(figure run_s)
        c_one=$(largest "$c_one" "$(figure converter_peak_mb)")
        m_one=$(largest "$m_one" "$(figure whole_peak_mb)")
        w_one=$(best "$w_one" "$(cat "$WORK/whole")")
        program "$set_name" "$CORES"
        all_s=$(figure run_s)
        all_whole=$(cat "$WORK/whole")
        c_all=$(largest "$c_all" "$(figure converter_peak_mb)")
        m_all=$(largest "$m_all" "$(figure whole_peak_mb)")
        echo "round $run: loop $loop_s s, mogrify $mogrify_s s, K=1 $one_s s, K=$CORES $all_s s" \
             "(K=$CORES: converters $(figure converter_peaks_mb) MB, whole program $(figure whole_peak_mb) MB;" \
             "processor time: window $(figure window_cpu_s) s, converters $(figure converters_cpu_s) s)"
        t_loop=$(best "$t_loop" "$loop_s")
        t_mogrify=$(best "$t_mogrify" "$mogrify_s")
        t_one=$(best "$t_one" "$one_s")
        t_all=$(best "$t_all" "$all_s")
        w_all=$(best "$w_all" "$all_whole")
        r_loop="$r_loop $(ratio "$loop_s" "$mogrify_s")"
        r_one="$r_one $(ratio "$one_s" "$mogrify_s")"
        r_all="$r_all $(ratio "$all_s" "$mogrify_s")"
        r_whole="$r_whole $(ratio "$all_whole" "$mogrify_s")"
        r_one_loop="$r_one_loop $(ratio "$one_s" "$loop_s")"
    done
    echo "$set_name mogrify (s): $t_mogrify"
    echo "$set_name shell loop (s): $t_loop"
    echo "$set_name run K=1 (s): $t_one"
    echo "$set_name run K=$CORES (s): $t_all"
    echo "$set_name whole program K=1 (s): $w_one"
    echo "$set_name whole program K=$CORES (s): $w_all"
    echo "$set_name shell loop / mogrify: $(echo "$r_loop" | median)"
    echo "$set_name K=1 / mogrify: $(echo "$r_one" | median)"
    echo "$set_name K=$CORES / mogrify: $(echo "$r_all" | median)"
    echo "$set_name whole program K=$CORES / mogrify: $(echo "$r_whole" | median)"
    echo "$set_name K=1 / shell loop: $(echo "$r_one_loop" | median)"
    echo "$set_name converter peak K=1 (MB): $c_one"
    echo "$set_name converter peak K=$CORES, largest (MB): $c_all"
    echo "$set_name whole program peak K=1 (MB): $m_one"
    echo "$set_name whole program peak K=$CORES (MB): $m_all"
}

echo "Converter: $CONVERTER; mogrify: $MOGRIFY; cores: $CORES"
for set_name in $SETS; do
    echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    case $set_name in
    small)
        echo "Small: 200 PNG files of 128 x 128, $SMALL_RUNS rounds"
        measure small "$SMALL_RUNS"
        ;;
    large)
        echo "Large: 20 PNG files of 1600 x 1200, $LARGE_RUNS rounds"
        measure large "$LARGE_RUNS"
        ;;
    esac
    echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
done
