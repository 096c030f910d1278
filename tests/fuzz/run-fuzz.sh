#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a while.
#
#   tests/fuzz/run-fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# Targets: cache (LoadCacheFile's reader), tokenizer, parser, elf (the ELF reader and memory report). New inputs that libFuzzer finds go
# to build-fuzz/corpus-<target>/; the seeds in tests/fuzz/corpus/<target>/ are only read. A crash
# leaves its input in build-fuzz/ and the script fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-cache tokenizer parser elf}
cxx=${CXX:-clang++-14}
# Compilers run at once; the machine is shared.
jobs=${FUZZ_JOBS:-6}

command -v "$cxx" >/dev/null || { echo "$cxx not found (apt-get install clang-14 libclang-rt-14-dev)"; exit 1; }
mkdir -p "$out"
flags="-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -fno-sanitize-recover=undefined -DQT_NO_DEBUG
       -I$root/src -I$here $(pkg-config --cflags Qt6Core)"
libs="$(pkg-config --libs Qt6Core)"

objects=""
running=0
# The tokenizer, the parser with its cache, and the ELF reader; not the parts of code insight
# that need moc or the HTML helpers.
for unit in insight/cpptokenizer insight/cppparser insight/cppconstructs insight/parsercache \
            insight/statementlist insight/textpool insight/filelists insight/filekey insight/intlist \
            shell/filenames shell/atomicfile builder/elfreader builder/memoryreport \
            builder/outputgrammar; do
    source="$root/src/$unit.cpp"
    object="$out/$(basename "$source" .cpp).o"
    # shellcheck disable=SC2086
    "$cxx" $flags -fsanitize=fuzzer-no-link,address,undefined -c "$source" -o "$object" &
    objects="$objects $object"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait
for target in $targets; do
    # shellcheck disable=SC2086
    "$cxx" $flags -fsanitize=fuzzer,address,undefined "$here/fuzz_$target.cpp" $objects $libs \
        -o "$out/fuzz_$target"
done

for target in $targets; do
    mkdir -p "$out/corpus-$target"
    echo "== fuzz_$target for ${seconds}s"
    (cd "$out" && "./fuzz_$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 \
        -timeout=10 -print_final_stats=1 "corpus-$target" "$here/corpus/$target" 2>&1 |
        grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|Done)' || true)
    if ls "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* >/dev/null 2>&1; then
        echo "fuzz_$target: failing input left in $out"
        exit 1
    fi
done
