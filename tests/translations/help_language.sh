#!/bin/sh
# The command line speaks the system's language: "vitrello --help" and a refusal read in
# German under LANGUAGE=de and in French under LANGUAGE=fr, Qt's own words included; a
# language without a translation reads English, and the next language of LANGUAGE that has
# one is taken; without LANGUAGE, LC_ALL, LC_MESSAGES or LANG name it. Colour names stay
# English in every language.
#   help_language.sh PROGRAM
set -u
program=$1
status=0

# said SETTING TEXT ARGUMENTS...: the program's output (standard output and error), started with
# the language SETTING ("LANGUAGE=de", "LC_ALL=de_DE.UTF-8") alone, holds TEXT.
said()
{
    setting=$1
    text=$2
    shift 2
    output=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        LANG=C.UTF-8 "$setting" "$program" "$@" 2>&1)
    if ! printf '%s\n' "$output" | grep -qF -- "$text"; then
        echo "$setting vitrello $*: \"$text\" is missing from:"
        printf '%s\n' "$output" | sed 's/^/  | /'
        status=1
    fi
}

said LANGUAGE=de "Macht eine Farbe in Bilddateien transparent." --help
said LANGUAGE=de "Diese Hilfe zeigen und enden." --help
said LANGUAGE=de "Aufruf:" --help # Qt's own heading of the help
said LANGUAGE=de "eine von Black, Blue, Brown," --help
said LANGUAGE=fr "Rend une couleur transparente dans des fichiers image." --help
said LANGUAGE=fr "Afficher cette aide et se terminer." --help
# The lines of the edge choices read translated too.
said LANGUAGE=de "Jedes Ergebnis auf das zuschneiden" --help
said LANGUAGE=fr "Rogner chaque résultat" --help

# Colour names are typed in English whatever the language; the refusal says so in German.
said LANGUAGE=de 'Unbekannte Farbe „Weiß“. Bitte eine von Black, Blue,' --convert --beside --colour Weiß x.png
said LANGUAGE=de '„vitrello --help“ zeigt die Hilfe.' --convert --beside --colour Weiß x.png
said LANGUAGE=fr 'Couleur inconnue' --convert --beside --colour Blanc x.png

# The window's entry point, without a display, says why in the same language.
said LANGUAGE=de "vitrello: keine Anzeige gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)."
said LANGUAGE=fr "vitrello : aucun affichage trouvé (ni DISPLAY ni WAYLAND_DISPLAY n’est défini)."

said LANGUAGE=es "Makes one colour transparent in image files." --help
said LANGUAGE=es:fr "Rend une couleur transparente" --help
said LANGUAGE=de_AT "Macht eine Farbe in Bilddateien transparent." --help
# Without LANGUAGE, the locale's language counts.
said LC_ALL=de_DE.UTF-8 "Macht eine Farbe in Bilddateien transparent." --help
said LC_MESSAGES=fr_FR.UTF-8 "Rend une couleur transparente" --help
said LANG=fr_FR.UTF-8 "Rend une couleur transparente" --help

[ "$status" -eq 0 ] && echo "the help and the refusals are in the system's language"
exit "$status"
