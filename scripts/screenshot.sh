#!/bin/sh
# Makes docs/vitrello.png, the picture of the main window in the README: builds the program
# if needed, starts it in a private virtual X server (Xvfb) with a fresh settings folder,
# loads the sample files, picks a colour and photographs the window.
#   scripts/screenshot.sh [OUTPUT.png]
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${VITRELLO_BUILD_DIR:-build}
OUTPUT=${1:-docs/vitrello.png}
if [ ! -x "$BUILD_DIR/vitrello" ]; then
    scripts/setup.sh
fi
exec python3 tests/e2e/vitrello_e2e.py screenshot --program "$BUILD_DIR/vitrello" \
    --artefacts "$BUILD_DIR/e2e-artefacts" --output "$OUTPUT"
