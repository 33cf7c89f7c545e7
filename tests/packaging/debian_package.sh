#!/bin/bash
# Makes the Debian package with cpack, checks it with lintian, installs it with apt-get,
# converts one picture with the installed program and removes the package again.
# It changes the machine, so it runs only as root (CI) and is skipped elsewhere (exit 77).
set -u
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "not root: the package is not installed here"; exit 77; }
for tool in cpack apt-get dpkg lintian convert; do
    command -v $tool >/dev/null || { echo "$tool missing"; exit 77; }
done
if dpkg-query -W -f='${Status}' vitrello 2>/dev/null | grep -q "install ok installed"; then
    echo "a vitrello package is installed already; it is left alone"; exit 77
fi

work=$(mktemp -d)
cleanup() {
    dpkg-query -W vitrello >/dev/null 2>&1 && apt-get remove -y --purge vitrello >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >cpack.log 2>&1) \
    || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/vitrello_*_*.deb)
[ -f "${debs[0]}" ] || fail "no package made"
deb=${debs[0]}
echo "package: ${deb##*/}"
dpkg-deb -f "$deb" Depends | grep -q libmagickwand || fail "the dependencies were not computed"

lintian --fail-on error "$deb" 2>&1 || fail "lintian reports errors"

DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt-get install"; }
[ -x /usr/bin/vitrello ] || fail "no /usr/bin/vitrello"
version=$(env -u DISPLAY /usr/bin/vitrello --version) || fail "--version"
echo "$version"

mkdir -p "$work/in" "$work/out"
convert -size 4x2 xc:white -fill red -draw 'point 0,0' "PNG24:$work/in/dot.png"
env -u DISPLAY HOME="$work" XDG_CONFIG_HOME="$work/config" \
    /usr/bin/vitrello --convert --output "$work/out" "$work/in/dot.png" || fail "--convert"
alpha=$(convert "$work/out/dot.png" -alpha extract -format '%[fx:p{0,0}],%[fx:p{1,0}]' info:)
[ "$alpha" = "1,0" ] || fail "the installed program's result has alpha $alpha"

apt-get remove -y --purge vitrello >/dev/null 2>&1 || fail "apt-get remove"
[ ! -e /usr/bin/vitrello ] || fail "/usr/bin/vitrello left behind"
echo "ok"
