#!/bin/sh
# Converts a GIF animation of 30 frames, 320 x 240, drawn here (a plasma dithered to 250
# colours, a white panel, a disc and a block moving over the picture), from the command line
# (`vitrello --convert`, the whole program: its start, the converter's start and the file)
# beside `convert IN -coalesce -transparent white -layers optimize OUT`, ImageMagick's quickest
# way to an animation of the same frames, on the same file, the two in turns. Prints the
# processor time (user and system, the converter's included) and the wall time of both with
# their ratios, the sizes of both results beside the original's, and whether each result plays
# the painted frames (`convert IN -coalesce -transparent white`, every pixel of every frame).
# A second animation moves a white block over the picture: a GIF makes the pixels it moves onto
# transparent only by clearing whole frames, and then stores every frame whole, so its figures
# carry no target.
#   bench/animation_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# BENCH_RUNS sets the rounds (default 7); a time is the median of the rounds, a ratio the
# median of the rounds' own ratios.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
RUNS=${BENCH_RUNS:-7}
TIME_TARGET=1.0
SIZE_TARGET=1.1

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target vitrello vitrello-convert -j"$(nproc)" >/dev/null
VITRELLO="$BUILD_DIR/vitrello"
if ! command -v convert >/dev/null; then
    echo "ImageMagick is not installed (package imagemagick)." >&2
    exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$WORK/ours" "$WORK/theirs"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# draw NAME COLOUR: the animation, its block of that colour.
draw() {
    convert -seed 3 -size 320x240 plasma:fractal -blur 0x2 -dither FloydSteinberg -colors 250 \
        -fill white -draw 'rectangle 20,20 130,80' "$WORK/base.gif"
    name=$1
    block=$2
    set --
    for i in $(seq 0 29); do
        x=$((10 + i * 9)); y=$((110 + (i % 10) * 4)); r=$((280 - i * 8))
        set -- "$@" "(" "$WORK/base.gif" +antialias -fill '#2050c0' -draw "circle $x,$y $((x + 14)),$y" \
            -fill "$block" -draw "rectangle $r,160 $((r + 30)),200" ")"
    done
    convert -delay 8 -loop 0 "$@" -layers optimize "$WORK/$name.gif"
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "PASS" : "FAIL") }'; }
size() { wc -c < "$1" | tr -d ' '; }
# Every frame as it shows, 8 bits a channel, a transparent pixel as transparent black.
shown() { convert "$1" -coalesce ${2:-} -background black -alpha background -depth 8 rgba:- | md5sum; }
plays() { [ "$(shown "$1")" = "$(shown "$2" "-transparent white")" ] && echo yes || echo no; }

# The processor time (user and system) of the finished children of this shell, from what the
# shell's own `times` wrote to the file: its second line.
children() { awk 'NR == 2 { s = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] } printf "%.3f", s }' "$1"; }
now() { date +%s.%N; }

# timed FILE COMMAND...: "processor-seconds wall-seconds" of the command into FILE, its output
# thrown away. `times` runs in this shell, not in a subshell, which would count only its own.
timed() {
    out=$1
    shift
    times > "$WORK/before"
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    times > "$WORK/after"
    awk -v a="$(children "$WORK/before")" -v b="$(children "$WORK/after")" -v s="$start" -v e="$end" \
        'BEGIN { printf "%.3f %.3f\n", b - a, e - s }' > "$out"
}

measure() { # NAME: the figures of one animation
    in="$WORK/$1.gif"
    ours_cpu=""; ours_wall=""; theirs_cpu=""; theirs_wall=""; cpu_ratios=""; wall_ratios=""
    for run in $(seq 1 "$RUNS"); do
        rm -f "$WORK/ours/$1.gif"
        timed "$WORK/ours.t" "$VITRELLO" --convert --output "$WORK/ours" "$in"
        timed "$WORK/theirs.t" convert "$in" -coalesce -transparent white -layers optimize "$WORK/theirs/$1.gif"
        read -r oc ow < "$WORK/ours.t"
        read -r tc tw < "$WORK/theirs.t"
        echo "round $run: vitrello ${oc} s processor, ${ow} s wall; convert ${tc} s processor, ${tw} s wall"
        ours_cpu="$ours_cpu $oc"; ours_wall="$ours_wall $ow"; theirs_cpu="$theirs_cpu $tc"; theirs_wall="$theirs_wall $tw"
        cpu_ratios="$cpu_ratios $(ratio "$oc" "$tc")"; wall_ratios="$wall_ratios $(ratio "$ow" "$tw")"
    done
    OURS_CPU=$(echo "$ours_cpu" | median); OURS_WALL=$(echo "$ours_wall" | median)
    THEIRS_CPU=$(echo "$theirs_cpu" | median); THEIRS_WALL=$(echo "$theirs_wall" | median)
    CPU_RATIO=$(echo "$cpu_ratios" | median); WALL_RATIO=$(echo "$wall_ratios" | median)
    IN_SIZE=$(size "$in"); OURS_SIZE=$(size "$WORK/ours/$1.gif"); THEIRS_SIZE=$(size "$WORK/theirs/$1.gif")
    SIZE_RATIO=$(ratio "$OURS_SIZE" "$IN_SIZE")
    OURS_PLAYS=$(plays "$WORK/ours/$1.gif" "$in"); THEIRS_PLAYS=$(plays "$WORK/theirs/$1.gif" "$in")
}

echo "Drawing the animations in $WORK ..."
draw panel '#e07020'
draw moving white
echo "Load average before (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
measure moving
MOVING="white moving over the picture, $IN_SIZE bytes"
MOVING_CPU=$CPU_RATIO; MOVING_WALL=$WALL_RATIO; MOVING_SIZE=$SIZE_RATIO; MOVING_PLAYS=$OURS_PLAYS
MOVING_THEIRS_SIZE=$(ratio "$THEIRS_SIZE" "$IN_SIZE"); MOVING_THEIRS_PLAYS=$THEIRS_PLAYS
measure panel
echo
echo "Over $RUNS rounds:"
echo "animation: 30 frames, 320x240, $IN_SIZE bytes"
echo "vitrello --convert, processor time: $OURS_CPU s"
echo "convert -coalesce -transparent white -layers optimize, processor time: $THEIRS_CPU s"
echo "processor time / convert: $CPU_RATIO  (target: at most $TIME_TARGET) $(verdict "$CPU_RATIO" "$TIME_TARGET")"
echo "vitrello --convert, wall time: $OURS_WALL s"
echo "convert, wall time: $THEIRS_WALL s"
echo "wall time / convert: $WALL_RATIO  (target: at most $TIME_TARGET) $(verdict "$WALL_RATIO" "$TIME_TARGET")"
echo "result size: $OURS_SIZE bytes"
echo "result / original size: $SIZE_RATIO  (target: at most $SIZE_TARGET) $(verdict "$SIZE_RATIO" "$SIZE_TARGET")"
echo "result plays the painted frames: $OURS_PLAYS"
echo "convert's result size: $THEIRS_SIZE bytes"
echo "convert's result plays the painted frames: $THEIRS_PLAYS"
echo "$MOVING, processor time / convert: $MOVING_CPU"
echo "$MOVING, wall time / convert: $MOVING_WALL"
echo "$MOVING, result / original size: $MOVING_SIZE"
echo "$MOVING, result plays the painted frames: $MOVING_PLAYS"
echo "$MOVING, convert's result / original size: $MOVING_THEIRS_SIZE"
echo "$MOVING, convert's result plays the painted frames: $MOVING_THEIRS_PLAYS"
echo "load average after the rounds (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
