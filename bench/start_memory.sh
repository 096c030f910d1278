#!/bin/sh
# Resident memory 2 s after start: Quilor opening examples/blink (its two open files, settings of a
# user who has let it scan the avr-libc headers, so the parser cache is there) against Geany
# opening the same two files, each with a configuration of its own, on a private X screen with a
# window manager. The two alternate; prints both medians (MB) and their ratio (target: at most 1).
#
# usage: bench/start_memory.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 7)
#        on an X display with a window manager (Xvfb and openbox will do); needs geany
set -eu
. "$(dirname "$0")/benchtargets.sh"
build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
bench_quilor "$build"
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run it on an X display (Xvfb and openbox)" >&2; exit 1; }
bench_need geany geany

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/examples/blink" "$work/blink"
mkdir -p "$work/run" && chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

settings() {
    cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Configuration><ScanAvrLibc>FALSE</ScanAvrLibc></Configuration>
XML
}
# The header cache of a user who accepted the first start's scan: the avr-libc headers as the scan
# takes them (each include folder's *.h), parsed once by the parser's dump tool and saved.
include=/usr/lib/avr/include
dump="$build/bench/insight_dump"
bench_target "$build" insight_dump
cache="$work/avr_libc.prs"
{
    printf 'nolog\n'
    for folder in "$include" "$include"/*/; do
        for header in "${folder%/}"/*.h; do printf 'queue\t%s\t0\n' "$header"; done
    done
    printf 'parsequeue\nsave\t%s\n' "$cache"
} > "$work/scan.script"
"$dump" script "$work/scan.script" | grep -q '^saved 1' || { echo "cannot write $cache" >&2; exit 1; }

# rss_at_2s CMD...: starts CMD, reads its VmRSS (kB) 2 s later, ends it.
rss_at_2s() {
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 2
    rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    echo "$rss"
}

quilor_round() {
    home="$work/quilor-home"
    rm -rf "$home"; mkdir -p "$home"
    settings > "$home/Quilor.xml"
    cp "$cache" "$home/"
    QUILOR_HOME="$home" XDG_CONFIG_HOME="$home/xdg" rss_at_2s "$quilor" --new-window "$work/blink/blink.qlr"
}
geany_round() {
    config="$work/geany-config"
    rm -rf "$config"; mkdir -p "$config"
    rss_at_2s geany --new-instance --config="$config" "$work/blink/main.c" "$work/blink/blink.h"
}

quilor_kb=""
geany_kb=""
measure_quilor() { quilor_kb="$quilor_kb $(quilor_round)"; }
measure_geany() { geany_kb="$geany_kb $(geany_round)"; }
bench_alternate "$rounds" measure_quilor measure_geany
q=$(bench_median "$quilor_kb")
g=$(bench_median "$geany_kb")
echo "RSS 2 s after start, blink; medians of $rounds alternating rounds (kB: Quilor$quilor_kb, Geany$geany_kb)"
bench_row "RSS 2 s after start, blink" "$(awk -v q="$q" 'BEGIN { print q / 1024 }')" Geany \
    "$(awk -v g="$g" 'BEGIN { print g / 1024 }')" MB "x 1"
