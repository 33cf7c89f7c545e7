#!/bin/bash
# The README's "Many machines" recipe, run on this machine alone (":" is GNU parallel's name
# for it): a few hundred pictures split into jobs by GNU parallel, the run killed part way (by
# parallel itself, which kills its running jobs once three have ended, as it does on Ctrl+C),
# then resumed from its job log. Every picture must be reported "converted" exactly once over
# both runs, in the JSON lines the jobs wrote, and every result must be there and right.
# Two pictures share a name in different folders, so they share one result, which only one of
# them keeps: every report on them must be true, and what stands must be one of them.
#   many_machines.sh BUILD_DIR [FILES_PER_JOB]
# FILES_PER_JOB is the slice parallel hands each job, 25 unless given.
# Exit 77 (skipped) when GNU parallel or ImageMagick is missing, or the temporary folder keeps
# no extended attributes.
set -euo pipefail

build=$(cd "$1" && pwd)
slice=${2:-25}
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
# Without extended attributes no result is known for what it is, and a job run again converts
# all its files again.
if ! python3 -c 'import os, sys; open("probe", "w"); os.setxattr("probe", "user.probe", b"1")' 2>/dev/null; then
    echo "SKIP: the file system of $work keeps no extended attributes of users"; exit 77
fi
rm probe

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
# One name in two folders, each with a patch of its own colour.
mkdir in/a in/z
convert -size 400x400 xc:white -fill '#aa0000' -draw 'rectangle 100,100 299,299' in/a/shared.png
convert -size 400x400 xc:white -fill '#00aa00' -draw 'rectangle 100,100 299,299' in/z/shared.png
total=$((count + 7))
results=$((total - 1))

# The two of one name go second and fourth: in one job when the jobs have four files or more,
# in two jobs when they have three or fewer.
find "$work/in" -type f ! -name shared.png -print0 | sort -z >rest
{
    head -z -n 1 rest
    printf '%s\0' "$work/in/a/shared.png"
    head -z -n 2 rest | tail -z -n 1
    printf '%s\0' "$work/in/z/shared.png"
    tail -z -n +3 rest
} >list
jobs=$(((total + slice - 1) / slice))
[ "$jobs" -ge 2 ] || { echo "FAIL: $slice files a job leave a single job, which no other ends part way"; exit 1; }
recipe() {
    parallel -0 -a list -N "$slice" --sshlogin 2/: --joblog jobs.log --resume "$@" \
        "$program" --convert --json --skip-existing --output "$work/out" '{}' '>>' "$work/reports/{#}.jsonl"
}

# Killed part way: the jobs running when the third one ends (the first, when there are only two)
# are killed, and their half done lists are not in the job log.
if recipe --halt now,done=$((jobs > 3 ? 3 : 1)) >first.log 2>&1; then
    echo "FAIL: the first run was not stopped"; cat first.log; exit 1
fi
logged=$(($(wc -l <jobs.log) - 1))
if [ "$logged" -ge "$jobs" ]; then
    echo "FAIL: every job ended in the first run ($logged of $jobs)"; exit 1
fi
made=$(find out -type f | wc -l)
echo "first run: $logged of $jobs jobs ended, $made of $total pictures converted"

# A job that had both pictures of the shared name fails (its later one does); the reports tell
# which, and the check below lets only such a job fail.
recipe >second.log 2>&1 || echo "the resumed run ended with $?"
if [ $(($(wc -l <jobs.log) - 1)) -ne "$jobs" ]; then
    echo "FAIL: the job log does not hold every job"; cat jobs.log; exit 1
fi

# Exactly one "converted" for every picture of a name of its own over both runs; anything else
# said of it is "skipped" (its result was made before the kill). Of the two of one name, each
# may be converted more than once (each replaces the other's result), skipped (its own result
# was there then), or failed because the other one has made the result in the same job; the
# result that stands is one of them, carries its record and is reported converted from it.
python3 - "$work" "$total" <<'PYTHON'
import collections, csv, json, os, sys
work, total = sys.argv[1], int(sys.argv[2])
inputs = set()
for folder, _, names in os.walk(os.path.join(work, "in")):
    inputs.update(os.path.join(folder, name) for name in names)
shared = {os.path.join(work, "in", "a", "shared.png"), os.path.join(work, "in", "z", "shared.png")}
status = collections.defaultdict(list)
summaries = 0
failedJobs = set()
reports = os.path.join(work, "reports")
for name in os.listdir(reports):
    with open(os.path.join(reports, name), encoding="utf-8") as report:
        for line in report:
            entry = json.loads(line)
            if entry.get("summary"):
                summaries += 1
                continue
            status[entry["input"]].append(entry["status"])
            expected = os.path.join(work, "out", os.path.basename(entry["input"]))
            if entry["status"] == "failed":
                if entry["input"] not in shared or "already has the result %s" % expected not in entry["reason"]:
                    sys.exit("FAIL: %r failed: %s" % (entry["input"], entry["reason"]))
                failedJobs.add(name.split(".")[0])
            elif entry["output"] != expected:
                sys.exit("FAIL: wrong output for %r: %r" % (entry["input"], entry["output"]))
faults = []
if set(status) != inputs:
    faults.append("reported %d inputs, listed %d" % (len(status), len(inputs)))
for path, said in sorted(status.items()):
    if path in shared:
        continue
    if said.count("converted") != 1 or any(s not in ("converted", "skipped") for s in said):
        faults.append("%s: %s" % (path, said))
# Only a job with a picture that lost the shared name to the other one may have failed.
with open(os.path.join(work, "jobs.log"), newline="") as log:
    for job in csv.DictReader(log, delimiter="\t"):
        if job["Exitval"] != "0" and job["Seq"] not in failedJobs:
            faults.append("job %s ended with %s" % (job["Seq"], job["Exitval"]))
record = os.getxattr(os.path.join(work, "out", "shared.png"), "user.vitrello.source")
standing = os.fsdecode(record.split(b"\ninput=", 1)[1])
if standing not in shared or "converted" not in status[standing]:
    faults.append("the shared result comes from %r, reported %s" % (standing, status.get(standing)))
with open(os.path.join(work, "standing"), "w") as out:
    out.write(standing)
skipped = sum(said.count("skipped") for said in status.values())
print("reported: %d pictures, %d skipped after the kill, %d jobs ended whole; the shared name: %s"
      % (len(status), skipped, summaries, {os.path.basename(os.path.dirname(p)): status[p] for p in sorted(shared)}))
if faults:
    sys.exit("FAIL:\n" + "\n".join(faults[:20]))
PYTHON

# Every result is there, nothing else (no temporary file), and each is right.
if [ "$(find out -mindepth 1 | wc -l)" -ne "$results" ] || [ -n "$(find out -name '.vitrello-*')" ]; then
    echo "FAIL: the output folder holds something else"; ls -A out | head; exit 1
fi
(cd in && find . -type f -printf '%f\n' | sort -u) >inputs.txt
(cd out && find . -type f -printf '%f\n' | sort) >outputs.txt
cmp -s inputs.txt outputs.txt || { echo "FAIL: results differ from inputs"; diff inputs.txt outputs.txt | head; exit 1; }
# Alpha of a white corner and of the patch.
pixels=$(identify -format '%[fx:p{0,0}.a] %[fx:p{200,200}.a]\n' out/*.png | sort | uniq -c)
if [ "$pixels" != "$(printf '%7d 0 1' "$results")" ]; then
    echo "FAIL: results are not right:"; echo "$pixels"; exit 1
fi
# The shared result is the picture of the one its record names.
standing=$(cat standing)
patch() { identify -format '%[fx:int(255*p{200,200}.r)] %[fx:int(255*p{200,200}.g)]' "$1"; }
if [ "$(patch out/shared.png)" != "$(patch "$standing")" ]; then
    echo "FAIL: the shared result is not the picture of $standing"; exit 1
fi
# The other one, run again with --skip-existing, is converted: that result is not its own.
other="$work/in/a/shared.png"
[ "$other" != "$standing" ] || other="$work/in/z/shared.png"
again=$("$program" --convert --json --skip-existing --output "$work/out" "$other")
case "$again" in
*'"status":"converted"'*) ;;
*) echo "FAIL: $other, run again: $again"; exit 1 ;;
esac
if [ "$(patch out/shared.png)" != "$(patch "$other")" ]; then
    echo "FAIL: the shared result is not the picture of $other"; exit 1
fi
echo "PASS"
