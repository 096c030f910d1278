#!/bin/sh
# The code-insight benchmarks, against universal-ctags:
#  1. tokenising and parsing the avr-libc headers that the header scan queues, and loading the
#     cache (build/bench/bench_insight, in process);
#  2. a file-count series: 1 000, 10 000 and 30 000 generated C files of about 1 KB, with names
#     unique to each file and with the same names in every file, parsed as the header scan parses
#     (one process, `bench_insight --parse LIST`) and tagged by ctags from the same list; then
#     those headers copied into COPIES folders (100: 31 800 files), the same way. Each row prints
#     the median wall time of both, their ratio, and both peak memories; then, for each generated
#     set, what a refresh of one file and a clear over a cache of the rest take
#     (`bench_insight --refresh LIST`).
#
#   bench/bench_insight.sh [BUILD_DIR] [INCLUDE_DIR] [ROUNDS] [SERIES_COUNTS] [COPIES]
#   (defaults: build, the avr-libc beside the avr-gcc on PATH, 11, "1000 10000 30000", 100;
#   ROUNDS counts for the headers, the series runs each side 3 times; an empty SERIES_COUNTS
#   leaves the series out, COPIES 0 the copies)
#   BUILD_DIR must be configured with -DQUILOR_BENCH=ON (the benchmarks build only when asked).
#
# Targets: headers parse <= 0.2 x ctags; at 30 000 files, <= 0.5 x ctags' time and no more
# memory than ctags, with either kind of names.
set -eu
build=$(cd "${1:-build}" && pwd)
include=${2:-}
rounds=${3:-11}
counts=${4-1000 10000 30000}
copies=${5:-100}
. "$(dirname "$0")/benchtargets.sh"
bench_need ctags universal-ctags
bench_need /usr/bin/time time
bench_target "$build" bench_insight
bench="$build/bench/bench_insight"

status=0
"$bench" "$include" "$rounds" || status=$?
if [ -z "$include" ]; then
    prefix=$(dirname "$(dirname "$(command -v avr-gcc)")")
    include=$prefix/avr/include
    [ -d "$include" ] || include=$prefix/lib/avr/include
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes N files into DIR; with UNIQUE=1 every name carries the file's number.
generate() {
    awk -v n="$1" -v dir="$2" -v unique="$3" 'BEGIN {
        for (f = 0; f < n; f++) {
            file = sprintf("%s/f%05d.c", dir, f)
            s = unique ? f : ""
            print "/* Sensor channel " f ": readings are kept in a ring of four\n * entries and summed into the channel total. */" > file
            print "#include <stdint.h>\n#include \"config.h\"\n" > file
            print "#define LIMIT" s " 16\n" > file
            print "typedef struct sensor" s " {\n    uint8_t id;\n    uint16_t value;\n    uint8_t flags;\n} sensor" s "_t;\n" > file
            print "enum mode" s " { MODE" s "_OFF, MODE" s "_ON, MODE" s "_AUTO };\n" > file
            print "static sensor" s "_t sensors" s "[4];\nuint16_t total" s ";\n" > file
            print "void sensor" s "_init(void);\nuint16_t sensor" s "_read(uint8_t id);\n" > file
            print "void sensor" s "_init(void)\n{\n    for (uint8_t i = 0; i < 4; ++i) {\n        sensors" s "[i].id = i;\n        sensors" s "[i].value = 0;\n    }\n    total" s " = 0;\n}\n" > file
            print "uint16_t sensor" s "_read(uint8_t id)\n{\n    if (id >= 4)\n        return 0;\n    total" s " += sensors" s "[id].value;\n    return sensors" s "[id].value;\n}\n" > file
            print "uint8_t sensor" s "_mode(enum mode" s " m)\n{\n    switch (m) {\n    case MODE" s "_OFF:\n        return 0;\n    default:\n        return 1;\n    }\n}\n" > file
            print "static int helper" s "(int a, int b)\n{\n    return a * b + LIMIT" s ";\n}" > file
            close(file)
        }
    }'
}

# Runs the command, appending its wall time (ms) to the file $1.ms and its peak RSS (KB) to $1.kb.
measure() {
    out=$1
    shift
    t0=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000)) >>"$out.ms"
    cat "$work/rss" >>"$out.kb"
}

median() { bench_median "$(cat "$1")"; }

measure_quilor() { measure "$work/q" "$bench" --parse "$work/list"; }
# shellcheck disable=SC2086
measure_ctags() { measure "$work/c" ctags $ctags_args --kinds-C=-d+px -L "$work/list" -f "$work/tags"; }

# Times both tools over $work/list, three runs each, and prints the row labelled $1 $2; leaves the
# medians in q, c, qm and cm. Further arguments go to ctags.
compare() {
    label=$1
    names=$2
    shift 2
    rm -f "$work"/q.* "$work"/c.*
    ctags_args="$*"
    bench_alternate 3 measure_quilor measure_ctags
    q=$(median "$work/q.ms")
    c=$(median "$work/c.ms")
    qm=$(median "$work/q.kb")
    cm=$(median "$work/c.kb")
    awk -v n="$label" -v k="$names" -v q="$q" -v c="$c" -v qm="$qm" -v cm="$cm" 'BEGIN {
        printf "%7d %-7s %8.3f s %8.3f s %7.3f %8.1f MB %8.1f MB %7.3f\n",
            n, k, q / 1000, c / 1000, q / c, qm / 1024, cm / 1024, qm / cm }'
}

echo
echo "file-count series and header copies (median of 3 runs each, alternating; peak RSS of each process)"
printf '%7s %-7s %10s %10s %7s %11s %11s %7s\n' files names quilor ctags ratio "quilor RSS" "ctags RSS" ratio
for n in $counts; do
    for kind in unique same; do
        dir="$work/$kind-$n"
        mkdir -p "$dir"
        generate "$n" "$dir" "$([ $kind = unique ] && echo 1 || echo 0)"
        find "$dir" -name '*.c' | LC_ALL=C sort >"$work/list"
        compare "$n" "$kind"
        "$bench" --refresh "$work/list" | awk -v n="$n" -v k="$kind" '/^refresh/ {
            printf "%7d %-7s %s\n", n, k, $0 }' >>"$work/refresh"
        if [ "$n" -ge 30000 ] && ! awk -v q="$q" -v c="$c" -v qm="$qm" -v cm="$cm" \
            'BEGIN { exit !(q <= c / 2 && qm <= cm) }'; then
            status=2
        fi
        rm -rf "$dir"
    done
done
if [ "$copies" -gt 0 ]; then
    # The header scan's set: the folder's own headers and those of its immediate sub-folders.
    headers=$(cd "$include" && find . -maxdepth 2 -name '*.h' | LC_ALL=C sort)
    i=0
    while [ $i -lt "$copies" ]; do
        dest="$work/copies/$(printf %03d $i)"
        mkdir -p "$dest"
        # shellcheck disable=SC2086
        (cd "$include" && cp --parents $headers "$dest")
        i=$((i + 1))
    done
    find "$work/copies" -name '*.h' | LC_ALL=C sort >"$work/list"
    compare "$(wc -l <"$work/list")" copies --map-C=+.h
    rm -rf "$work/copies"
fi
echo "targets at 30 000 files: time <= 0.5 x ctags, peak memory <= ctags"
if [ -f "$work/refresh" ]; then
    echo
    echo "one file touched (taking a file out of the middle moves the list behind it; the rest"
    echo "does not grow with the number of files):"
    cat "$work/refresh"
fi
[ $status -eq 0 ] && echo "all targets met" || echo "TARGET MISSED"
exit $status
