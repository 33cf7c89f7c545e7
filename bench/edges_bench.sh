#!/bin/sh
# The clean edges the converter's choices give, on a picture whose true transparency is known:
# a plasma subject (red to blue) inside a smooth ellipse, with a pure white disc and a near-white
# (#e4e4e4) patch in it, put over white. The plain key and "only the background" with soft edges,
# both at a tolerance of 10 %, are measured against the true picture:
#   - the mean alpha error over the whole picture;
#   - on the ellipse's smooth rim (the pixels the ellipse covers in part), how much brighter the
#     result shows over black than the true picture does, on average (the white halo);
#   - the share of the white disc (every pixel it touches) that stays opaque.
# Then the cost of each choice: the median wall time of converting the same picture drawn at
# 1600 x 1200 (reading, painting and writing a PNG, in this process: bench/edgesbench.cpp), as
# a ratio to the plain key's.
#   bench/edges_bench.sh [build-folder]     (default: $VITRELLO_BUILD_DIR or build)
# BENCH_RUNS sets the conversions timed per choice (default 7).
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

G="$WORK/truth"
draw "$G" 1
"$DRIVER" "$G/input.png" "$WORK/plain.png" white 10 >/dev/null
"$DRIVER" "$G/input.png" "$WORK/clean.png" white 10 background-only soft-edges >/dev/null

L="$WORK/large"
draw "$L" 4
median_ms() { "$DRIVER" "$L/input.png" "$WORK/large-$1.png" "$2" 10 $3 --repeat "$RUNS" | awk '$1 == "median_ms" { print $2 }'; }
plain=$(median_ms plain white "")
cost() { awk -v c="$(median_ms "$1" "$2" "$3")" -v p="$plain" 'BEGIN { printf "%.2f", c / p }'; }
backgroundOnly=$(cost background white background-only)
softEdges=$(cost soft white soft-edges)
automatic=$(cost auto auto "")
trim=$(cost trim white trim)
all=$(cost all auto "background-only soft-edges trim")

echo "Cores: $(nproc); load average: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "Over $RUNS rounds:"
plainFigures=$(figures "plain key" "$WORK/plain.png" "" "" "")
echo "$plainFigures"
clean=$(figures "only the background + soft edges" "$WORK/clean.png" "" "" "")
alphaError=$(echo "$clean" | awk -F ': ' '/alpha error/ { print $2 }')
excess=$(echo "$clean" | awk -F ': ' '/brighter/ { print $2 }')
kept=$(echo "$clean" | awk -F ': ' '/disc kept/ { print $2 + 0 }')
echo "only the background + soft edges mean alpha error: $alphaError  (target: at most 0.006) $(verdict "$alphaError" 0.006)"
echo "only the background + soft edges rim brighter over black than the truth: $excess  (target: at most 0.04) $(verdict "$excess" 0.04)"
echo "only the background + soft edges white disc kept opaque: $kept %  (target: 100 %) $(awk -v k="$kept" 'BEGIN { print (k >= 100 ? "PASS" : "FAIL") }')"
echo "plain key, 1600 x 1200 PNG: $plain ms"
echo "only the background / plain key: $backgroundOnly"
echo "soft edges / plain key: $softEdges"
echo "automatic colour / plain key: $automatic"
echo "trim / plain key: $trim"
echo "all four / plain key: $all"
echo "Load average after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
