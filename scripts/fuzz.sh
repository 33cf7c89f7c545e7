#!/bin/sh
# Fuzzes the converter's readers of bytes it cannot trust, with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer: the decoder of a request (fuzz_request) and the reader of the sizes
# a picture's headers claim (fuzz_declaredsize). Builds just their sources with clang in a build
# folder of their own, then runs each for SECONDS on its seed corpus (fuzz/corpus/NAME). What a
# run finds beyond the seeds is kept in BUILD_DIR/corpus for the next run; the input of a fault
# goes to BUILD_DIR/faults.
#   scripts/fuzz.sh [SECONDS [BUILD_DIR]]     60 seconds each into build/fuzz by default
# Without clang or its libFuzzer it says that fuzzing was skipped and ends with 77, which ctest
# counts as a skipped test.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build_dir=${2:-$source_dir/build/fuzz}

skip() {
    echo "fuzzing was skipped: $*"
    exit 77
}

command -v clang++ >/dev/null 2>&1 || skip "clang++ is not installed (scripts/setup.sh installs clang)"
mkdir -p "$build_dir/corpus" "$build_dir/faults"
# libFuzzer comes with clang's runtime libraries, a package of its own on Debian.
probe="$build_dir/probe"
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' >"$probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe.cpp" -o "$probe" 2>"$probe.log"; then
    skip "clang++ cannot build a libFuzzer target (scripts/setup.sh installs libclang-rt-14-dev): $(head -n 1 "$probe.log")"
fi

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -DVITRELLO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j"$(nproc)" >"$build_dir/build.log" 2>&1 || {
    cat "$build_dir/build.log"
    exit 1
}

status=0
for name in request declaredsize; do
    log="$build_dir/$name.log"
    dictionary=""
    [ -f "$source_dir/fuzz/$name.dict" ] && dictionary="-dict=$source_dir/fuzz/$name.dict"
    mkdir -p "$build_dir/corpus/$name"
    # A single input that takes seconds is a fault as well: every reader walks its bytes a few
    # times at most.
    if "$build_dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=5 -print_final_stats=1 $dictionary \
        -artifact_prefix="$build_dir/faults/$name-" "$build_dir/corpus/$name" "$source_dir/fuzz/corpus/$name" \
        >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
        coverage=$(echo "$done_line" | sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\)\/.*/\1 edges, \2 features, \3 inputs in the corpus/p')
        echo "fuzz_$name: $runs runs in $seconds s, no fault; $coverage"
    else
        echo "fuzz_$name found a fault; its input is in $build_dir/faults:"
        tail -n 60 "$log"
        status=1
    fi
done
exit $status
