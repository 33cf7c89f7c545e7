#!/bin/sh
# Makes docs/vitrello.png and docs/preview.png, the pictures of the main window and of the
# preview in the README, as a user sees them: builds the program if needed, installs it for the
# user "user" (into /home/user/.local) and starts it in a private virtual X server (Xvfb) with
# HOME=/home/user, whose only folder is Pictures, so that the list shows the installed sample
# files and the output folder is /home/user/Pictures/. It loads the samples, picks a colour and
# a tolerance, photographs the window, then opens the preview of a sample and photographs that.
#
# /home/user is made for the pictures and removed afterwards; the script stops if it exists
# already (it is somebody's home then), and it needs the right to create it (root or sudo).
#   scripts/screenshot.sh [OUTPUT.png [PREVIEW.png]]
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${VITRELLO_BUILD_DIR:-build}
OUTPUT=${1:-docs/vitrello.png}
PREVIEW_OUTPUT=${2:-docs/preview.png}
HOME_FOLDER=/home/user

if [ ! -x "$BUILD_DIR/vitrello" ]; then
    scripts/setup.sh
fi
if [ -e "$HOME_FOLDER" ]; then
    echo "$HOME_FOLDER exists already; the pictures need a home of that name of their own." >&2
    exit 1
fi
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo mkdir -p "$HOME_FOLDER/Pictures"
trap '$sudo rm -rf "$HOME_FOLDER"' EXIT
$sudo chown -R "$(id -u):$(id -g)" "$HOME_FOLDER"

cmake --install "$BUILD_DIR" --prefix "$HOME_FOLDER/.local" >/dev/null
python3 tests/e2e/vitrello_e2e.py screenshot --program "$HOME_FOLDER/.local/bin/vitrello" \
    --home "$HOME_FOLDER" --artefacts "$BUILD_DIR/e2e-artefacts" \
    --output "$OUTPUT" --preview-output "$PREVIEW_OUTPUT"
