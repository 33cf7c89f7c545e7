#!/bin/sh
# Runs every benchmark script in bench/ and prints their figures as one table.
#   bench/run_all.sh              every bench/*.sh
#   bench/run_all.sh NAME ...     only bench/NAME.sh
# Each script's full output is kept in $BUILD_DIR/bench-results/NAME.log. A figure is a line of
# the form "label: value" that holds a number; the table lists them script by script.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${VITRELLO_BUILD_DIR:-build}
export VITRELLO_BUILD_DIR="$BUILD_DIR"
RESULTS="$BUILD_DIR/bench-results"

if [ $# -gt 0 ]; then
    scripts=""
    for name in "$@"; do scripts="$scripts bench/${name%.sh}.sh"; done
else
    scripts=$(ls bench/*.sh 2>/dev/null | grep -v '/run_all\.sh$' || true)
fi
if [ -z "$scripts" ]; then
    echo "No benchmark scripts in bench/." >&2
    exit 1
fi
if [ ! -x "$BUILD_DIR/vitrello" ]; then
    scripts/setup.sh >/dev/null
fi
mkdir -p "$RESULTS"

failed=0
table="$RESULTS/table.txt"
: > "$table"
for script in $scripts; do
    name=$(basename "$script" .sh)
    log="$RESULTS/$name.log"
    echo "== $name" >&2
    start=$(date +%s)
    if sh "$script" > "$log" 2>&1; then status=ok; else status="FAILED ($?)"; failed=1; fi
    seconds=$(( $(date +%s) - start ))
    awk -v bench="$name" -v status="$status" -v seconds="$seconds" '
        /^[[:space:]]*[^:|=#[:space:]][^:|=]*:[[:space:]]*[^[:space:]].*[0-9]/ {
            line = $0
            sub(/^[[:space:]]+/, "", line)
            colon = index(line, ":")
            label = substr(line, 1, colon - 1)
            value = substr(line, colon + 1)
            sub(/^[[:space:]]+/, "", value)
            sub(/[[:space:]]+$/, "", value)
            printf "%s\t%s\t%s\n", bench, label, value
            n++
        }
        END {
            printf "%s\t%s\t%s\n", bench, "(script)", status ", " seconds " s"
        }' "$log" >> "$table"
done

echo
awk -F '\t' '
    { b[NR] = $1; l[NR] = $2; v[NR] = $3
      if (length($1) > wb) wb = length($1); if (length($2) > wl) wl = length($2) }
    END {
        if (wb < 9) wb = 9; if (wl < 6) wl = 6
        fmt = "| %-" wb "s | %-" wl "s | %s\n"
        printf fmt, "Benchmark", "Figure", "Value"
        printf "|%s|%s|%s\n", dashes(wb + 2), dashes(wl + 2), "-------"
        for (i = 1; i <= NR; i++) printf fmt, (b[i] == b[i - 1] ? "" : b[i]), l[i], v[i]
    }
    function dashes(n,   s) { s = ""; while (n-- > 0) s = s "-"; return s }' "$table"
echo
echo "Full output: $RESULTS/*.log"
exit $failed
