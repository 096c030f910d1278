#!/bin/sh
# Builds the libFuzzer targets with clang (CMake's QUILOR_FUZZ) and runs each for a while.
#
#   tests/fuzz/run-fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# Targets: one per tests/fuzz/fuzz_TARGET.cpp (cache: LoadCacheFile's reader, tokenizer, parser,
# elf: the ELF reader and memory report); all of them by default. The build goes to build-fuzz/
# (or $FUZZ_BUILD). New inputs that libFuzzer finds go to build-fuzz/corpus-<target>/; the seeds in
# tests/fuzz/corpus/<target>/ are only read. A crash leaves its input in build-fuzz/ and the script
# fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-$(cd "$here" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')}
cxx=${CXX:-clang++-14}
# Compilers run at once; the machine is shared.
jobs=${FUZZ_JOBS:-6}

command -v "$cxx" >/dev/null || { echo "$cxx not found (apt-get install clang-14 libclang-rt-14-dev)"; exit 1; }
if [ ! -f "$out/build.ninja" ]; then
    cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER="$cxx" -DQUILOR_FUZZ=ON -DQUILOR_TESTS=OFF >/dev/null
fi
for target in $targets; do
    set -- "$@" "fuzz_$target"
done
cmake --build "$out" --parallel "$jobs" --target "$@"

for target in $targets; do
    mkdir -p "$out/corpus-$target"
    echo "== fuzz_$target for ${seconds}s"
    (cd "$out" && "./fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 \
        -timeout=10 -print_final_stats=1 "corpus-$target" "$here/corpus/$target" 2>&1 |
        grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|Done)' || true)
    if ls "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* >/dev/null 2>&1; then
        echo "fuzz_$target: failing input left in $out"
        exit 1
    fi
done
