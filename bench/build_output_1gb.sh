#!/bin/sh
# `quilor --build` on a project whose make run prints a flood of compiler-like output (1 GiB by
# default): 81-byte lines, one in four a gcc warning naming one of the project's files. Prints
# the wall time, the CPU time and the largest resident set of the run (from /usr/bin/time -v),
# the message rows printed, and the peak memory over the kept output (target: under 4 x 64 MiB).
# Then the same build in the window (bench_buildwindow, offscreen): time, event-loop stalls and
# peak memory.
#
# usage: bench/build_output_1gb.sh [BUILD_DIR] [MEBIBYTES]   (defaults: build, 1024)
# BUILD_DIR must be configured with -DQUILOR_BENCH=ON (the benchmarks build only when asked).
set -eu
. "$(dirname "$0")/benchproject.sh"
. "$(dirname "$0")/benchtargets.sh"
build=$(cd "${1:-build}" && pwd)
mebibytes=${2:-1024}
bench_quilor "$build"
bench_need /usr/bin/time time
bench_target "$build" bench_buildwindow

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
cd "$work"

# One mebibyte of output, printed again and again by the recipe.
awk 'BEGIN {
    for (n = 0; size < 1048576; ++n) {
        f = n % 50
        if (n % 4 == 0)
            line = sprintf("src/module%d.c:%d:5: warning: unused variable '\''value%d'\'' [-Wunused-variable]", f, n % 900 + 1, n % 97)
        else if (n % 4 == 1)
            line = sprintf("avr-gcc -mmcu=atmega128 -Os -Wall -c src/module%d.c -o src/module%d.o", f, f)
        else if (n % 4 == 2)
            line = "     int value = compute(first, second) + offset * scale - bias;"
        else
            line = "                 ^"
        line = sprintf("%-80s", line)
        out = out line "\n"
        size += 81
    }
    printf "%s", substr(out, 1, 1048576)
}' > chunk.txt

files=""
i=0
while [ $i -lt 50 ]; do
    : > "src/module$i.c"
    files="$files        <File path=\"src/module$i.c\" open=\"0\"/>
"
    i=$((i + 1))
done
# The project brings its own makefile: Quilor runs it as it is.
printf 'all:\n\t@i=0; while [ $$i -lt %s ]; do cat chunk.txt; i=$$((i+1)); done\n' \
    "$mebibytes" > flood.qlm
bench_project flood "$files" 0 0 > flood.qlr

# The producer alone, for comparison: make printing into a pipe that is read in big blocks.
t0=$(date +%s%N)
make -s -f flood.qlm all | cat > /dev/null
t1=$(date +%s%N)

status=0
/usr/bin/time -v -o time.txt "$quilor" --build flood.qlr > rows.txt 2> log.txt || status=$?
field() { bench_time_field "$1" time.txt; }
wall=$(field 'Elapsed (wall clock) time (h:mm:ss or m:ss)')
user=$(field 'User time (seconds)')
sys=$(field 'System time (seconds)')
rss=$(field 'Maximum resident set size (kbytes)')
rows=$(grep -c '^W	' rows.txt || true)
echo "output: $mebibytes MiB through make ($(( (t1 - t0) / 1000000 )) ms for make | cat alone)"
echo "quilor --build: exit $status, $(tail -1 rows.txt)"
echo "wall $wall, user $user s, sys $sys s, max RSS $((rss / 1024)) MiB"
echo "message rows: $rows (from the kept output)"
awk -v r="$rss" 'BEGIN { printf "max RSS / kept size (64 MiB): %.2f (target < 4)\n", r / 65536 }'

/usr/bin/time -f '%e s wall, %U s user, %S s sys' "$build/bench/bench_buildwindow" flood.qlr \
    2> window.txt || true
grep -v '^This plugin\|^QStandardPaths' window.txt
