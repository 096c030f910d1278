#!/bin/sh
# Writes the token and parser dumps of one build over the avr-libc headers and random corpora, so
# that a change to the parser can be checked to leave every result as it was:
#
#   bench/insight_dumps.sh BUILD_DIR OUT_DIR [INCLUDE_DIR]
#   bench/insight_dumps.sh build-old /tmp/old && bench/insight_dumps.sh build /tmp/new &&
#   diff -r /tmp/old /tmp/new
#   BUILD_DIR must be configured with -DQUILOR_BENCH=ON (the benchmarks build only when asked).
#
# INCLUDE_DIR defaults to the avr-libc beside the avr-gcc on PATH. The dumps run with a log
# handler, which the program does not set; where the tool can drop it (`nolog`), each corpus run
# is repeated without one and must give the same statements, lists and events.
#
# The corpora (fixed seeds) and the cache files go to /tmp/insight-corpus, the same place for
# every run, because the dumps hold full paths.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
out=$2
prefix=$(dirname "$(dirname "$(command -v avr-gcc)")")
include=${3:-$([ -d "$prefix/avr/include" ] && echo "$prefix/avr/include" || echo "$prefix/lib/avr/include")}
dump="$build/bench/insight_dump"
. "$here/benchtargets.sh"
bench_target "$build" insight_dump
mkdir -p "$out"
corpus=/tmp/insight-corpus
rm -rf "$corpus"
mkdir -p "$corpus"

headers=$(find "$include" -name '*.h' | LC_ALL=C sort)
# shellcheck disable=SC2086
"$dump" tokens $headers >"$out/avr-tokens.txt"

# The whole header set as the header scan reads it, then only io.h with the include lines
# followed, from the include folder (where `avr/...` names resolve) and from elsewhere.
script="$out/avr.script"
: >"$script"
for h in $headers; do printf 'queue\t%s\t0\n' "$h" >>"$script"; done
printf 'parsequeue\ndump\nsave\t%s\nclear\t1\ndump\nload\t%s\ndump\n' \
    "$corpus/avr.prs" "$corpus/avr.prs" >>"$script"
for h in $(printf '%s\n' $headers | awk 'NR % 40 == 1'); do
    printf 'refresh\t%s\t0\t0\t1\ndump\n' "$h" >>"$script"
done
printf 'clear\t1\ndump\nclear\t0\ndump\n' >>"$script"
"$dump" script "$script" >"$out/avr-parse.txt"

follow="$out/avr-follow.script"
printf 'headers\t1\t1\nsystem\t%s/util\nqueue\t%s/avr/io.h\t1\nqueue\t%s/stdio.h\t0\n' \
    "$include" "$include" "$include" >"$follow"
printf 'parsequeue\ndump\nrefresh\t%s/avr/io.h\t1\t0\t1\ndump\n' "$include" >>"$follow"
(cd "$include" && "$dump" script "$follow") >"$out/avr-follow-in.txt"
(cd / && "$dump" script "$follow") >"$out/avr-follow-out.txt"

for seed in 1 2 3 4 5 6; do
    dir="$corpus/$seed"
    python3 "$here/insight_corpus.py" "$dir" "$seed" $((60 + seed * 40))
    # shellcheck disable=SC2046
    "$dump" tokens $(find "$dir" -type f ! -name '*.script' | LC_ALL=C sort) \
        >"$out/corpus-$seed-tokens.txt"
    for s in refresh cache; do
        (cd "$dir" && "$dump" script "$s.script") >"$out/corpus-$seed-$s.txt"
        if printf 'nolog\n' | "$dump" script /dev/stdin >/dev/null 2>&1; then
            # Progress lines are split by the log lines between them; they are left out.
            keep='^L \|^> nolog\|^E file progress'
            (echo nolog && cat "$dir/$s.script") >"$corpus/nolog.script"
            (cd "$dir" && "$dump" script "$corpus/nolog.script") | grep -v "$keep" >"$corpus/a"
            grep -v "$keep" "$out/corpus-$seed-$s.txt" >"$corpus/b"
            cmp -s "$corpus/a" "$corpus/b" ||
                { echo "corpus $seed, $s: results differ without a log handler" >&2; exit 1; }
        fi
    done
done
echo "dumps written to $out"
