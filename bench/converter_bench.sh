#!/bin/sh
# Measures ONE converter program (vitrello-convert, fed the files over its socket by
# bench/converterbench, one after the other as a run does) beside
# `MAGICK_THREAD_LIMIT=1 mogrify -path OUT -fuzz 10% -transparent white FILES` on the same
# PNG files, drawn here: 20 large ones (1600 x 1200, plasma with shapes, 8 and 16 bits a
# channel) and 300 small ones (128 x 128, the same kind of picture). The converter writes PNG
# results with its own writer (libdeflate); mogrify with zlib. Prints the processor time (user
# and system; the converter's start-up included) of both with their ratio, and the total size
# of both results.
#   bench/converter_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# BENCH_RUNS sets the rounds (default 5); each round measures both on the same files, one after
# the other, so other work on the machine weighs on both alike. A time is the median of the
# rounds, a ratio the median of the rounds' own ratios. The load average is shown before and
# after each set.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
RUNS=${BENCH_RUNS:-5}
LARGE_TARGET=0.35
SMALL_TARGET=0.7

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target converterbench -j"$(nproc)" >/dev/null
BENCH="$BUILD_DIR/bench/converterbench"
CONVERT=$(command -v convert || true)
COMPARE=$(command -v compare || true)
MOGRIFY=$(command -v mogrify || true)
if [ -z "$CONVERT" ] || [ -z "$MOGRIFY" ] || [ -z "$COMPARE" ]; then
    echo "ImageMagick is not installed (package imagemagick)." >&2
    exit 1
fi
# Both on one thread: the converter as a run with a converter per core starts it.
export MAGICK_THREAD_LIMIT=1

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
mkdir -p "$WORK/large" "$WORK/small"

# draw FILE SIZE SEED DEPTH: a plasma with a white panel (the colour made transparent), a
# disc and a block, the shapes placed by the seed.
draw() {
    w=${2%x*}; h=${2#*x}; s=$3
    x=$((s * 37 % (w / 2))); y=$((s * 53 % (h / 2)))
    "$CONVERT" -seed "$s" -size "$2" plasma:fractal -fill white \
        -draw "rectangle $x,$y $((x + w / 4)),$((y + h / 5))" -fill '#2050c0' \
        -draw "circle $((w - x - w / 8)),$((h - y - h / 8)) $((w - x)),$((h - y - h / 8))" \
        -fill '#e07020' -draw "rectangle $((w / 3)),$((h * 2 / 3)) $((w / 3 + w / 6)),$((h * 2 / 3 + h / 8))" \
        -depth "$4" "$1"
}

echo "Drawing the pictures in $WORK ..."
for i in $(seq 1 20); do draw "$WORK/large/l$(printf %03d "$i").png" 1600x1200 "$i" $((i % 2 ? 8 : 16)); done
for i in $(seq 1 300); do draw "$WORK/small/s$(printf %03d "$i").png" 128x128 "$i" 8; done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "PASS" : "FAIL") }'; }
total() { cat "$1"/* | wc -c | tr -d ' '; }
# The processor time (user and system) of the finished children of this shell, from what the
# shell's own `times` wrote to the file: its second line.
children() { awk 'NR == 2 { s = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] } printf "%.3f", s }' "$1"; }
fresh() { rm -rf "$WORK/ours" "$WORK/theirs"; mkdir "$WORK/ours" "$WORK/theirs"; }

measure() { # SET SIZE TIME-TARGET [SIZE-TARGET]: the figures of one set, into $WORK/figures
    set_name=$1
    ls "$WORK/$set_name"/*.png > "$WORK/$set_name.list"
    count=$(wc -l < "$WORK/$set_name.list" | tr -d ' ')
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    ours=""; theirs=""; ratios=""
    for run in $(seq 1 "$RUNS"); do
        fresh
        "$BENCH" --into "$WORK/ours" --list "$WORK/$set_name.list" --colour white --tolerance 10 > "$WORK/bench.out"
        oc=$(awk '$1 == "converter_cpu_s" { print $2 }' "$WORK/bench.out")
        # `times` runs in this shell, not in a subshell, which would count only its own.
        times > "$WORK/before"
        "$MOGRIFY" -path "$WORK/theirs" -fuzz 10% -transparent white "$WORK/$set_name"/*.png
        times > "$WORK/after"
        tc=$(awk -v a="$(children "$WORK/before")" -v b="$(children "$WORK/after")" 'BEGIN { printf "%.3f", b - a }')
        echo "$set_name round $run: converter ${oc} s, mogrify ${tc} s processor time"
        ours="$ours $oc"; theirs="$theirs $tc"; ratios="$ratios $(ratio "$oc" "$tc")"
    done
    load_after=$(cut -d' ' -f1-3 /proc/loadavg)
    for f in "$WORK/$set_name"/*.png; do
        if [ "$("$COMPARE" -metric AE "$WORK/ours/${f##*/}" "$WORK/theirs/${f##*/}" null: 2>&1)" != 0 ]; then
            echo "$set_name: ${f##*/} differs from mogrify's result" >&2
            exit 1
        fi
    done
    RATIO=$(echo "$ratios" | median)
    OURS_SIZE=$(total "$WORK/ours"); THEIRS_SIZE=$(total "$WORK/theirs")
    SIZE_RATIO=$(ratio "$OURS_SIZE" "$THEIRS_SIZE")
    {
        echo "$set_name: $count files of $2, $(total "$WORK/$set_name") bytes"
        echo "$set_name load average before (1, 5, 15 min): $load_before"
        echo "$set_name converter processor time: $(echo "$ours" | median) s"
        echo "$set_name mogrify processor time: $(echo "$theirs" | median) s"
        echo "$set_name converter / mogrify processor time: $RATIO  (target: at most $3) $(verdict "$RATIO" "$3")"
        echo "$set_name converter results: $OURS_SIZE bytes"
        echo "$set_name mogrify results: $THEIRS_SIZE bytes"
        if [ $# -gt 3 ]; then
            echo "$set_name converter / mogrify size: $SIZE_RATIO  (target: at most $4) $(verdict "$SIZE_RATIO" "$4")"
        else
            echo "$set_name converter / mogrify size: $SIZE_RATIO"
        fi
        echo "$set_name load average after (1, 5, 15 min): $load_after"
    } >> "$WORK/figures"
}

: > "$WORK/figures"
measure large 1600x1200 "$LARGE_TARGET" 1
measure small 128x128 "$SMALL_TARGET"
echo
echo "Over $RUNS rounds, on $(nproc) cores, every result the same pixels as mogrify's:"
cat "$WORK/figures"
