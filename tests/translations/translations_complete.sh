#!/bin/sh
# Every text of the program has its translation: lupdate, run over the program's sources
# into copies of the .ts files, finds no text without one ("unfinished") and no translation
# whose text the program no longer has ("vanished", "obsolete"), and every plural form is
# filled in. English holds only the plural forms.
#   translations_complete.sh LUPDATE SOURCE_LIST TS_FOLDER
set -eu
lupdate=$1
sources=$2
folder=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for ts in "$folder"/vitrello_*.ts; do
    name=$(basename "$ts")
    cp "$ts" "$work/$name"
    plural=""
    [ "$name" = vitrello_en.ts ] && plural="-pluralonly"
    "$lupdate" "@$sources" -locations none $plural -ts "$work/$name" >"$work/lupdate.log" 2>&1 || {
        cat "$work/lupdate.log"
        exit 1
    }
    # One message a line, so that a fault names its source text.
    messages=$(tr '\n' ' ' <"$work/$name" | sed 's#</message>#</message>\n#g')
    faults=$(printf '%s\n' "$messages" | grep -E 'type="(unfinished|vanished|obsolete)"|<translation></translation>|<numerusform></numerusform>|<translation/>|<numerusform/>' |
        sed -n 's#.*<source>\(.*\)</source>.*#\1#p') || true
    if [ -n "$faults" ]; then
        echo "$name: texts without a translation, or translations of texts the program no longer has:"
        printf '%s\n' "$faults" | sed 's/^/  /'
        status=1
    fi
    count=$(grep -c '<message' "$work/$name" || true)
    echo "$name: $count texts checked"
done
[ "$status" -eq 0 ] && echo "every text is translated"
exit "$status"
