#!/bin/sh
# Installs whatever this program needs that the machine lacks (Debian 12 packages), builds it,
# then starts it ("run") or runs the whole test suite ("test").
#   scripts/setup.sh run     build and start Vitrello
#   scripts/setup.sh test    build and run every test
#   scripts/setup.sh         build only
set -eu
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev imagemagick \
xvfb xauth xdotool x11-utils libxfixes3 fonts-liberation desktop-file-utils python3 util-linux \
libmagickwand-6.q16-dev libwebp-dev libseccomp-dev libxcb1-dev openbox libgif-dev libdeflate-dev libpng-dev gegl dosfstools \
appstream man-db bash-completion lintian dbus-daemon dbus-bin parallel clang libclang-rt-14-dev strace \
qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n"

missing=""
for package in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

BUILD_DIR=${VITRELLO_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

case "${1:-}" in
run)
    exec "$BUILD_DIR/vitrello"
    ;;
test)
    cd "$BUILD_DIR"
    exec ctest --output-on-failure -j"$(nproc)"
    ;;
"") ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
