#!/bin/sh
# `quilor --symbols` on a sparse file far over the parser's 256 MB limit (4 GiB by default) beside
# a small header: the wall time, the largest resident set (from /usr/bin/time -v; target: under
# 400 MB) and the warning line. The file is refused unread, so neither figure grows with its size.
#
# usage: bench/symbols_sparse.sh [BUILD_DIR] [GIBIBYTES]   (defaults: build, 4)
set -eu
. "$(dirname "$0")/benchtargets.sh"
bench_quilor "${1:-build}"
bench_need /usr/bin/time time
gibibytes=${2:-4}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
truncate -s "${gibibytes}G" big.c
printf 'int small(void);\n' > small.h

status=0
/usr/bin/time -v -o time.txt "$quilor" --symbols big.c small.h > symbols.txt 2> log.txt || status=$?
wall=$(bench_time_field 'Elapsed (wall clock) time (h:mm:ss or m:ss)' time.txt)
rss=$(bench_time_field 'Maximum resident set size (kbytes)' time.txt)
echo "quilor --symbols on a $gibibytes GiB sparse file: exit $status, $(wc -l < symbols.txt) statements"
cat log.txt
echo "wall $wall, max RSS $((rss / 1024)) MiB (target < 400 MB)"
