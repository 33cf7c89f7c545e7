#!/bin/bash
# The README's "Many machines" recipe, run on this machine alone (":" is GNU parallel's name
# for it): a few hundred pictures split into jobs by GNU parallel, the run killed part way (by
# parallel itself, which kills its running jobs once three have ended, as it does on Ctrl+C),
# then resumed from its job log. Every picture must be reported "converted" exactly once over
# both runs, in the JSON lines the jobs wrote, and every result must be there and right.
#   many_machines.sh BUILD_DIR
# Exit 77 (skipped) when GNU parallel or ImageMagick is missing.
set -euo pipefail

build=$(cd "$1" && pwd)
program="$build/vitrello"
for tool in parallel convert identify python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$program" ] || { echo "FAIL: $program is missing"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" PARALLEL_HOME="$work/parallel"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$PARALLEL_HOME" "$work/in" "$work/out" "$work/reports"
cd "$work"

# White pictures with a patch of #123456: the white goes, the patch stays. Big enough that a
# job spends its time converting, so that the kill finds jobs part way through their list.
convert -size 400x400 xc:white -fill '#123456' -draw 'rectangle 100,100 299,299' base.png
count=300
for i in $(seq -w 1 $count); do
    cp base.png "in/picture $i.png"
done
# Names a shell or a quoting slip would break.
for name in "it's.png" 'say "hi".png' 'back\slash.png' 'dollar $HOME.png' '-dash.png'; do
    cp base.png "in/$name"
done
total=$((count + 5))

find "$work/in" -type f -print0 | sort -z > list
recipe() {
    parallel -0 -a list -N 25 --sshlogin 2/: --joblog jobs.log --resume "$@" \
        "$program" --convert --json --skip-existing --output "$work/out" '{}' '>>' "$work/reports/{#}.jsonl"
}

# Killed part way: the jobs running when the third one ends are killed, and their half done
# lists are not in the job log.
if recipe --halt now,done=3 >first.log 2>&1; then
    echo "FAIL: the first run was not stopped"; cat first.log; exit 1
fi
logged=$(($(wc -l <jobs.log) - 1))
jobs=$(((total + 24) / 25))
if [ "$logged" -ge "$jobs" ]; then
    echo "FAIL: every job ended in the first run ($logged of $jobs)"; exit 1
fi
made=$(find out -type f | wc -l)
echo "first run: $logged of $jobs jobs ended, $made of $total pictures converted"

recipe >second.log 2>&1 || { echo "FAIL: the resumed run failed"; cat second.log; exit 1; }
if [ $(($(wc -l <jobs.log) - 1)) -ne "$jobs" ]; then
    echo "FAIL: the job log does not hold every job"; cat jobs.log; exit 1
fi

# Exactly one "converted" for every picture over both runs; anything else said of it is
# "skipped" (its result was made before the kill).
python3 - "$work" "$total" <<'PYTHON'
import collections, json, os, sys
work, total = sys.argv[1], int(sys.argv[2])
inputs = set(os.path.join(work, "in", name) for name in os.listdir(os.path.join(work, "in")))
status = collections.defaultdict(list)
summaries = 0
reports = os.path.join(work, "reports")
for name in os.listdir(reports):
    with open(os.path.join(reports, name), encoding="utf-8") as report:
        for line in report:
            entry = json.loads(line)
            if entry.get("summary"):
                summaries += 1
                continue
            status[entry["input"]].append(entry["status"])
            if entry["output"] != os.path.join(work, "out", os.path.basename(entry["input"])):
                sys.exit("FAIL: wrong output for %r: %r" % (entry["input"], entry["output"]))
faults = []
if set(status) != inputs:
    faults.append("reported %d inputs, listed %d" % (len(status), len(inputs)))
for path, said in sorted(status.items()):
    if said.count("converted") != 1 or any(s not in ("converted", "skipped") for s in said):
        faults.append("%s: %s" % (path, said))
skipped = sum(said.count("skipped") for said in status.values())
print("reported: %d pictures, %d converted once each, %d skipped after the kill, %d jobs ended whole"
      % (len(status), total, skipped, summaries))
if faults:
    sys.exit("FAIL:\n" + "\n".join(faults[:20]))
PYTHON

# Every result is there, nothing else (no temporary file), and each is right.
if [ "$(find out -mindepth 1 | wc -l)" -ne "$total" ] || [ -n "$(find out -name '.vitrello-*')" ]; then
    echo "FAIL: the output folder holds something else"; ls -A out | head; exit 1
fi
(cd in && find . -type f | sort) >inputs.txt
(cd out && find . -type f | sort) >outputs.txt
cmp -s inputs.txt outputs.txt || { echo "FAIL: results differ from inputs"; diff inputs.txt outputs.txt | head; exit 1; }
# Alpha of a white corner and of the patch.
pixels=$(identify -format '%[fx:p{0,0}.a] %[fx:p{200,200}.a]\n' out/*.png | sort | uniq -c)
if [ "$pixels" != "$(printf '%7d 0 1' "$total")" ]; then
    echo "FAIL: results are not right:"; echo "$pixels"; exit 1
fi
echo "PASS"
