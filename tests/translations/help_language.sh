#!/bin/sh
# The command line speaks the system's language: "vitrello --help" and a refusal read in
# German under LANGUAGE=de and in French under LANGUAGE=fr, Qt's own words included; a
# language without a translation reads English, and the next language of LANGUAGE that has
# one is taken. Colour names stay English in every language.
#   help_language.sh PROGRAM
set -u
program=$1
status=0

# said LANGUAGE TEXT ARGUMENTS...: the program's output (standard output and error) holds TEXT.
said()
{
    language=$1
    text=$2
    shift 2
    output=$(env -u LC_ALL -u LC_MESSAGES LANGUAGE="$language" LANG=C.UTF-8 "$program" "$@" 2>&1)
    if ! printf '%s\n' "$output" | grep -qF -- "$text"; then
        echo "LANGUAGE=$language vitrello $*: \"$text\" is missing from:"
        printf '%s\n' "$output" | sed 's/^/  | /'
        status=1
    fi
}

said de "Macht eine Farbe in Bilddateien transparent." --help
said de "Diese Hilfe zeigen und enden." --help
said de "Aufruf:" --help # Qt's own heading of the help
said de "eine von Black, Blue, Brown," --help
said fr "Rend une couleur transparente dans des fichiers image." --help
said fr "Afficher cette aide et se terminer." --help

# Colour names are typed in English whatever the language; the refusal says so in German.
said de 'Unbekannte Farbe „Weiß“. Bitte eine von Black, Blue,' --convert --beside --colour Weiß x.png
said de '„vitrello --help“ zeigt die Hilfe.' --convert --beside --colour Weiß x.png
said fr 'Couleur inconnue' --convert --beside --colour Blanc x.png

said es "Makes one colour transparent in image files." --help
said es:fr "Rend une couleur transparente" --help
said de_AT "Macht eine Farbe in Bilddateien transparent." --help

[ "$status" -eq 0 ] && echo "the help and the refusals are in the system's language"
exit "$status"
