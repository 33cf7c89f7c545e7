#!/bin/bash
# Installs the built program into a temporary prefix and checks one of its desktop files there
# with the tool the desktop itself uses for it:
#   installed_files.sh BUILD_DIR metainfo     appstreamcli validates the AppStream file
#   installed_files.sh BUILD_DIR manual       man renders the manual page without a warning
#   installed_files.sh BUILD_DIR completion   bash-completion loads the completion and it completes
# Exits 77 (skipped) when the tool is missing.
set -u
build=$1
what=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }

case $what in
metainfo)
    command -v appstreamcli >/dev/null || { echo "appstreamcli missing"; exit 77; }
    files=("$prefix"/share/metainfo/*.metainfo.xml)
    [ -f "${files[0]}" ] || fail "no metainfo file installed"
    appstreamcli validate --no-net "${files[@]}" || fail "appstreamcli validate"
    # The desktop entry it launches is installed under the name it gives.
    id=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "${files[0]}")
    [ -f "$prefix/share/applications/$id" ] || fail "launchable $id not installed"
    ;;
manual)
    command -v man >/dev/null || { echo "man missing"; exit 77; }
    page="$prefix/share/man/man1/vitrello.1.gz"
    [ -f "$page" ] || fail "no manual page installed"
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$prefix/warnings") || fail "man failed"
    [ ! -s "$prefix/warnings" ] || { cat "$prefix/warnings"; fail "man warned"; }
    for section in NAME SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
        grep -q "^$section" <<<"$out" || fail "section $section missing"
    done
    # Every option the program knows is described.
    for option in $("$build/vitrello" --help | grep -o -- '--[a-z-]*' | sort -u); do
        grep -q -- "$option" <<<"$out" || fail "option $option not in the manual"
    done
    ;;
completion)
    loader=/usr/share/bash-completion/bash_completion
    [ -f $loader ] || { echo "bash-completion missing"; exit 77; }
    [ -f "$prefix/share/bash-completion/completions/vitrello" ] || fail "no completion installed"
    mkdir -p "$prefix/work/Scans dir" && touch "$prefix/work/Scans dir/a.png" "$prefix/work/b.gif"
    out=$(cd "$prefix/work" && XDG_DATA_DIRS="$prefix/share" bash --norc -c '
        . '$loader'
        _completion_loader vitrello
        complete -p vitrello || exit 1
        completing() {
            COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}; COMPREPLY=()
            _vitrello vitrello "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            echo "$* => $(printf "%s|" "${COMPREPLY[@]}")"
        }
        completing vitrello --colour ""
        completing vitrello --colour Ma
        completing vitrello --colour a
        completing vitrello --kee
        completing vitrello --b
        completing vitrello --so
        completing vitrello --tr
        completing vitrello --convert --output Sc
        completing vitrello --convert b
        completing vitrello --convert --sk
        completing vitrello --convert --files-from b
    ') || fail "completion not loaded"
    echo "$out"
    grep -qx 'complete -F _vitrello vitrello' <<<"$out" || fail "not registered"
    grep -qx 'vitrello --colour  => Black|Blue|Brown|Cyan|Gold|Green|Grey|Magenta|Navy|Orange|Pink|Purple|Red|Silver|Violet|White|Yellow|auto|' <<<"$out" || fail "colour names"
    grep -qx 'vitrello --colour Ma => Magenta|' <<<"$out" || fail "colour prefix"
    grep -qx 'vitrello --colour a => auto|' <<<"$out" || fail "automatic colour"
    grep -qx 'vitrello --kee => --keep-folders|' <<<"$out" || fail "options"
    grep -qx 'vitrello --b => --background-only|--beside|' <<<"$out" || fail "only the background"
    grep -qx 'vitrello --so => --soft-edges|' <<<"$out" || fail "soft edges"
    grep -qx 'vitrello --tr => --trim|' <<<"$out" || fail "trim"
    grep -qx 'vitrello --convert --output Sc => Scans dir|' <<<"$out" || fail "folders for --output"
    grep -qx 'vitrello --convert b => b.gif|' <<<"$out" || fail "files"
    grep -qx 'vitrello --convert --sk => --skip-existing|' <<<"$out" || fail "options of scripts"
    grep -qx 'vitrello --convert --files-from b => b.gif|' <<<"$out" || fail "list file for --files-from"
    ;;
*)
    fail "unknown check $what"
    ;;
esac
echo "ok: $what"
