#!/bin/sh
# Builds a tree of 100,000 files in 1,000 folders and measures "Add All File(s) In Folder"
# with the answer "*" on it, beside `find DIR -type f` on the same tree. Prints the figures.
#   bench/walk_bench.sh [build-folder]        (default: $VITRELLO_BUILD_DIR, else build)
# Set BENCH_PLATFORM=xcb to run the window in a virtual X server (xvfb-run) instead of the
# offscreen platform, and BENCH_RUNS to change the number of runs (default 3; best is kept).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${VITRELLO_BUILD_DIR:-build}}
RUNS=${BENCH_RUNS:-3}

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target walkbench -j"$(nproc)" >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
TREE="$WORK/tree"
echo "Making 100,000 files in 1,000 folders under $TREE ..."
python3 - "$TREE" <<'PY'
import os, sys
root = sys.argv[1]
# 10 group folders holding 99 folders each: 1,000 folders with 100 files apiece.
folders = []
for g in range(10):
    group = os.path.join(root, "group%02d" % g)
    folders.append(group)
    for f in range(99):
        folders.append(os.path.join(group, "folder%03d" % f))
for folder in folders:
    os.makedirs(folder, exist_ok=True)
    for n in range(100):
        fd = os.open(os.path.join(folder, "picture_%03d.png" % n), os.O_WRONLY | os.O_CREAT, 0o644)
        os.close(fd)
PY

now_ms() { date +%s%N | awk '{ printf "%.1f", $1 / 1000000 }'; }

find "$TREE" -type f | wc -l >/dev/null # warm the cache
best_find=""
for run in $(seq "$RUNS"); do
    start=$(now_ms)
    count=$(find "$TREE" -type f | wc -l)
    end=$(now_ms)
    took=$(echo "$start $end" | awk '{ printf "%.1f", $2 - $1 }')
    if [ -z "$best_find" ] || awk "BEGIN { exit !($took < $best_find) }"; then best_find=$took; fi
done
echo "find -type f: $count files, best of $RUNS: ${best_find} ms"

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
if [ "${BENCH_PLATFORM:-offscreen}" = "xcb" ]; then
    run_bench() { xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bench/walkbench" "$TREE"; }
else
    run_bench() { QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/walkbench" "$TREE"; }
fi

best=""
for run in $(seq "$RUNS"); do
    out=$(run_bench 2>/dev/null)
    echo "run $run:" $(echo "$out" | tr '\n' ' ')
    add=$(echo "$out" | awk '$1 == "add_ms" { print $2 }')
    if [ -z "$best" ] || awk "BEGIN { exit !($add < $(echo "$best" | awk '$1 == "add_ms" { print $2 }')) }"; then
        best=$out
    fi
done

echo
echo "Best run of $RUNS (platform ${BENCH_PLATFORM:-offscreen}):"
echo "$best" | sed 's/^/  /'
add=$(echo "$best" | awk '$1 == "add_ms" { print $2 }')
gap=$(echo "$best" | awk '$1 == "longest_gap_ms" { print $2 }')
rss=$(echo "$best" | awk '$1 == "peak_rss_mb" { print $2 }')
echo "  find_ms $best_find"
echo "  ratio_to_find $(echo "$add $best_find" | awk '{ printf "%.2f", $1 / $2 }')  (target: at most 5)"
echo "  longest gap ${gap} ms  (target: at most 100)"
echo "  peak memory ${rss} MB  (target: under 150)"
