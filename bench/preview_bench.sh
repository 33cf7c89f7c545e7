#!/bin/sh
# Draws an 8000 x 6000 picture of 16 bits a channel and opens its preview from the main window,
# offscreen: prints the longest stall of the main window while the preview renders (and while
# two changes of the tolerance render again) and the program's memory before, with the preview
# shown, after closing it and after clearing the list.
#   bench/preview_bench.sh [build-folder]        (default: $VITRELLO_BUILD_DIR, else build)
# Set BENCH_PLATFORM=xcb to run the window in a virtual X server (xvfb-run) instead.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target previewbench vitrello-convert -j"$(nproc)" >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
PICTURE="$WORK/large.png"
# A white page with a blue disc and a grey band, so both the colour and the tolerance find
# pixels, at 16 bits a channel: the largest the preview reads back.
convert -size 8000x6000 xc:white -fill '#3a7bd5' -draw 'circle 4000,3000 4000,600' \
    -fill '#f0f0f0' -draw 'rectangle 0,5000 7999,5999' -depth 16 "PNG64:$PICTURE"

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
if [ "${BENCH_PLATFORM:-offscreen}" = "xcb" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bench/previewbench" "$PICTURE"
else
    QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/previewbench" "$PICTURE"
fi
