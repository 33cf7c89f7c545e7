#!/bin/sh
# Runs every benchmark script in bench/ and prints their figures as one table.
#   bench/run_all.sh              every bench/*.sh
#   bench/run_all.sh NAME ...     only bench/NAME.sh
# Each script gets the build folder as its argument ($VITRELLO_BUILD_DIR, default build) and
# builds what it needs. Its full output is kept in $BUILD_DIR/bench-results/NAME.log; the table
# shows the figures each script reports, with their targets. The exit status is 1 when a
# script failed.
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
mkdir -p "$RESULTS"

# Figures of one script's output as lines "figure<TAB>measured<TAB>target".
figures() { # name log
    case "$1" in
    walk_bench)
        # The block after "Best run of N": "key value" lines and "label value unit  (target: ...)".
        awk '
            /^Best run of/ { best = 1; next }
            !best { next }
            { sub(/^[[:space:]]+/, "") }
            $1 == "add_ms" { add = $2 }
            $1 == "find_ms" { find = $2 }
            $1 == "items" { items = $2 }
            $1 == "ratio_to_find" { ratio = $2 }
            $1 == "longest" && $2 == "gap" { gap = $3 }
            $1 == "peak" && $2 == "memory" { rss = $3 }
            END {
                if (add == "") exit
                printf "Add All File(s) In Folder, \"*\", %s files\t%s ms\t\n", items, add
                printf "find DIR -type f, same tree\t%s ms\t\n", find
                printf "ratio to find\t%s\tat most 5\n", ratio
                printf "longest time without handling events\t%s ms\tat most 100 ms\n", gap
                printf "peak memory with the list filled\t%s MB\tunder 150 MB\n", rss
            }' "$2"
        ;;
    conversion_bench)
        # "small ...: value" and "large ...: value" lines; the ratios to mogrify carry the targets.
        awk '
            /^Converter: / { sub(/^Converter: /, ""); printf "converter; mogrify; cores\t%s\t\n", $0; next }
            BEGIN { set = "small" } # the load is shown before and after each set: small, large
            /^Load average (before|after): / {
                colon = index($0, ": ")
                printf "%s %s (1, 5, 15 min)\t%s\t\n", set, tolower(substr($0, 1, colon - 1)),
                       substr($0, colon + 2)
                if ($0 ~ /after/) set = "large"
                next
            }
            /^(small|large) [^:]*: [0-9.]+$/ {
                colon = index($0, ": ")
                figure = substr($0, 1, colon - 1)
                value = substr($0, colon + 2)
                target = ""
                if (figure ~ / \(s\)$/) { sub(/ \(s\)$/, "", figure); value = value " s" }
                else if (figure ~ / \(MB\)$/) { sub(/ \(MB\)$/, "", figure); value = value " MB" }
                else if (figure == "small K=1 / shell loop") target = "at most 1.10"
                else if (figure == "large K=1 / shell loop") target = "at most 1.02"
                else if (figure ~ /^small K=[0-9]+ \/ mogrify$/ && figure != "small K=1 / mogrify") target = "at most 0.6"
                else if (figure ~ /^large K=[0-9]+ \/ mogrify$/ && figure != "large K=1 / mogrify") target = "at most 0.55 on 2 cores"
                printf "%s\t%s\t%s\n", figure, value, target
            }' "$2"
        ;;
    many_files_bench | animation_bench | startup_bench | converter_bench | edges_bench)
        # The block after "Over N rounds": "label: value" lines, some with "  (target: ...) PASS".
        awk '
            /^Over [0-9]+ rounds:/ { best = 1; next }
            !best { next }
            {
                colon = index($0, ": ")
                if (colon == 0) next
                figure = substr($0, 1, colon - 1)
                value = substr($0, colon + 2)
                target = ""
                at = index(value, "  (target: ")
                if (at > 0) {
                    target = substr(value, at + 11)
                    value = substr(value, 1, at - 1)
                    sub(/\) /, " (", target)
                    target = target ")"
                }
                printf "%s\t%s\t%s\n", figure, value, target
            }' "$2"
        ;;
    *)
        # Any other script: its "label: value" lines that hold a number.
        awk '
            /^[[:space:]]*[A-Za-z][^:|=]*:[[:space:]]*[^[:space:]].*[0-9]/ {
                line = $0
                sub(/^[[:space:]]+/, "", line)
                colon = index(line, ":")
                value = substr(line, colon + 1)
                sub(/^[[:space:]]+/, "", value)
                printf "%s\t%s\t\n", substr(line, 1, colon - 1), value
            }' "$2"
        ;;
    esac
}

failed=0
table="$RESULTS/table.tsv"
: > "$table"
for script in $scripts; do
    name=$(basename "$script" .sh)
    log="$RESULTS/$name.log"
    echo "== $name (output in $log)" >&2
    start=$(date +%s)
    if sh "$script" "$BUILD_DIR" > "$log" 2>&1; then status=ok; else status="FAILED ($?)"; failed=1; fi
    seconds=$(( $(date +%s) - start ))
    figures "$name" "$log" | sed "s/^/$name	/" >> "$table"
    printf '%s\t(script: %s, %s s)\t\t\n' "$name" "$status" "$seconds" >> "$table"
done

echo
awk -F '\t' '
    { b[NR] = $1; f[NR] = $2; m[NR] = $3; t[NR] = $4
      if (length($1) > wb) wb = length($1); if (length($2) > wf) wf = length($2)
      if (length($3) > wm) wm = length($3) }
    END {
        if (wb < 9) wb = 9; if (wf < 6) wf = 6; if (wm < 8) wm = 8
        fmt = "| %-" wb "s | %-" wf "s | %-" wm "s | %s\n"
        printf fmt, "Benchmark", "Figure", "Measured", "Target"
        printf "|%s|%s|%s|%s\n", dashes(wb + 2), dashes(wf + 2), dashes(wm + 2), "--------"
        for (i = 1; i <= NR; i++) printf fmt, (b[i] == b[i - 1] ? "" : b[i]), f[i], m[i], t[i]
    }
    function dashes(n,   s) { s = ""; while (n-- > 0) s = s "-"; return s }' "$table"
echo
echo "Full output of each script: $RESULTS/"
exit $failed
