#!/bin/sh
# Makes docs/vitrello.png and docs/preview.png, the pictures of the main window and of the
# preview in the README: builds the program if needed, starts it in a private virtual X server
# (Xvfb) with a fresh settings folder, loads the sample files, picks a colour and a tolerance,
# photographs the window, then opens the preview of a sample and photographs that.
#   scripts/screenshot.sh [OUTPUT.png [PREVIEW.png]]
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${VITRELLO_BUILD_DIR:-build}
OUTPUT=${1:-docs/vitrello.png}
PREVIEW_OUTPUT=${2:-docs/preview.png}
if [ ! -x "$BUILD_DIR/vitrello" ]; then
    scripts/setup.sh
fi
exec python3 tests/e2e/vitrello_e2e.py screenshot --program "$BUILD_DIR/vitrello" \
    --artefacts "$BUILD_DIR/e2e-artefacts" --output "$OUTPUT" --preview-output "$PREVIEW_OUTPUT"
