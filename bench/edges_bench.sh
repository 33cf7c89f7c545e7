#!/bin/sh
# The clean edges the converter's choices give, on a picture whose true transparency is known:
# a plasma subject (red to blue) inside a smooth ellipse, with a pure white disc and a near-white
# (#e4e4e4) patch in it, put over white. The plain key and "only the background" with soft edges,
# both at a tolerance of 10 %, are measured against the true picture:
#   - the mean alpha error over the whole picture;
#   - on the ellipse's smooth rim (the pixels the ellipse covers in part), how much brighter the
#     result shows over black than the true picture does, on average (the white halo);
#   - the share of the white disc (every pixel it touches) that stays opaque.
# Then the cost of each choice: the processor time of converting the same
# picture drawn at 1600 x 1200 (reading, painting and writing a PNG, with the converter's code:
# bench/edgesbench.cpp, on one thread), as a ratio to the plain key's; the processor time, not
# the wall time, as it is the steadier on a machine that does other work.
#   bench/edges_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# BENCH_RUNS sets the rounds (default 7); in each, every choice is timed beside the plain key.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
RUNS=${BENCH_RUNS:-7}

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target edgesbench -j"$(nproc)" >/dev/null
DRIVER="$BUILD_DIR/bench/edgesbench"
if ! command -v convert >/dev/null; then
    echo "ImageMagick is not installed (package imagemagick)." >&2
    exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM

# draw FOLDER SCALE: the true picture (truth.png), its alpha (alpha.png) and the input
# (input.png), 400 x 300 times SCALE.
draw() {
    d=$1
    s=$2
    mkdir -p "$d"
    at() { awk -v s="$s" -v v="$1" 'BEGIN { print v * s }'; }
    size="$(at 400)x$(at 300)"
    convert -seed 7 -size "$size" plasma:red-blue \
        -fill white -draw "circle $(at 200),$(at 150) $(at 230),$(at 150)" \
        -fill '#e4e4e4' -draw "rectangle $(at 130),$(at 110) $(at 160),$(at 190)" "$d/subject.png"
    convert -size "$size" xc:black -fill white \
        -draw "ellipse $(at 200),$(at 150) $(at 160),$(at 110) 0,360" "$d/alpha.png"
    convert "$d/subject.png" "$d/alpha.png" -alpha off -compose CopyOpacity -composite "$d/truth.png"
    convert "$d/truth.png" -background white -flatten "PNG24:$d/input.png"
    convert -size "$size" xc:black -fill white -draw "circle $(at 200),$(at 150) $(at 230),$(at 150)" \
        -fx 'u > 0' "$d/disc.png"
    convert "$d/alpha.png" -fx 'u > 0 && u < 1' "$d/rim.png"
}

mean() { convert "$@" -format '%[fx:mean]' info:; }
# The mean brightness (the average of red, green and blue) over black, on the rim only, as a
# share of the whole picture.
onRim() { mean "$1" -background black -flatten -grayscale Average "$G/rim.png" -compose multiply -composite; }

# figures LABEL RESULT: the three figures of one result.
figures() {
    alphaError=$(mean "$2" -alpha extract "$G/alpha.png" -compose difference -composite)
    excess=$(awk -v o="$(onRim "$2")" -v t="$(onRim "$G/truth.png")" -v r="$(mean "$G/rim.png")" \
        'BEGIN { printf "%.4f", (o - t) / r }')
    kept=$(awk -v k="$(mean "$2" -alpha extract -fx 'u == 1' "$G/disc.png" -compose multiply -composite)" \
        -v d="$(mean "$G/disc.png")" 'BEGIN { printf "%.1f", 100 * k / d }')
    echo "$1 mean alpha error: $(printf '%.4f' "$alphaError")$3"
    echo "$1 rim brighter over black than the truth: $excess$4"
    echo "$1 white disc kept opaque: $kept %$5"
}
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "PASS" : "FAIL") }'; }

loadBefore=$(cut -d ' ' -f 1-3 /proc/loadavg)
G="$WORK/truth"
draw "$G" 1
"$DRIVER" "$G/input.png" "$WORK/plain.png" white 10 >/dev/null
"$DRIVER" "$G/input.png" "$WORK/clean.png" white 10 background-only soft-edges >/dev/null

# One thread: the processor time then counts the work, not ImageMagick's threads waiting for
# each other, which on a busy machine is much of it.
export MAGICK_THREAD_LIMIT=1
L="$WORK/large"
draw "$L" 4
# The median processor time of three conversions with these choices.
ms() { "$DRIVER" "$L/input.png" "$WORK/large.png" "$1" 10 $2 --repeat 3 | awk '$1 == "median_processor_ms" { print $2 }'; }
# In each round every choice once, beside the plain key; a ratio is the median of the rounds' own.
: > "$WORK/rounds"
for round in $(seq "$RUNS"); do
    p=$(ms white "")
    printf '%s %s %s %s %s %s\n' "$p" "$(ms white background-only)" "$(ms white soft-edges)" "$(ms auto "")" \
        "$(ms white trim)" "$(ms auto "background-only soft-edges trim")" >> "$WORK/rounds"
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
plain=$(awk '{ print $1 }' "$WORK/rounds" | median)
cost() { awk -v c="$1" '{ printf "%.4f\n", $c / $1 }' "$WORK/rounds" | median | awk '{ printf "%.2f", $1 }'; }
backgroundOnly=$(cost 2)
softEdges=$(cost 3)
automatic=$(cost 4)
trim=$(cost 5)
all=$(cost 6)

echo "Over $RUNS rounds:"
echo "cores: $(nproc)"
echo "load average before (1, 5, 15 min): $loadBefore"
plainFigures=$(figures "plain key" "$WORK/plain.png" "" "" "")
echo "$plainFigures"
clean=$(figures "only the background + soft edges" "$WORK/clean.png" "" "" "")
alphaError=$(echo "$clean" | awk -F ': ' '/alpha error/ { print $2 }')
excess=$(echo "$clean" | awk -F ': ' '/brighter/ { print $2 }')
kept=$(echo "$clean" | awk -F ': ' '/disc kept/ { print $2 + 0 }')
echo "only the background + soft edges mean alpha error: $alphaError  (target: at most 0.006) $(verdict "$alphaError" 0.006)"
echo "only the background + soft edges rim brighter over black than the truth: $excess  (target: at most 0.04) $(verdict "$excess" 0.04)"
echo "only the background + soft edges white disc kept opaque: $kept %  (target: 100 %) $(awk -v k="$kept" 'BEGIN { print (k >= 100 ? "PASS" : "FAIL") }')"
echo "plain key, 1600 x 1200 PNG, processor time: $plain ms"
echo "only the background / plain key: $backgroundOnly"
echo "soft edges / plain key: $softEdges"
echo "automatic colour / plain key: $automatic"
echo "trim / plain key: $trim"
echo "all four / plain key: $all"
echo "load average after (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"
