#!/bin/bash
# The first Ctrl+End in a freshly opened 500 000-line C file, key to first repaint, in Quilor and
# in Geany side by side: each round starts the program on the file, waits until its window has
# settled, sends the key with bench/keytopaint (an X client) and ends the program; the two
# programs alternate. Prints both medians and their ratio (target: Quilor <= 100 ms).
#
# usage: bench/first_jump_end.sh [BUILD_DIR] [ROUNDS] [KEY [BEFORE]]   (defaults: build, 5, ctrl+End)
# BEFORE is a key sent first, untimed: `... Prior ctrl+End` times Page Up near the end, `... x
# ctrl+End` a letter typed at the last line.
# Needs an X display with a window manager (for example under the shared with-desktop tool),
# xdotool and geany.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/benchproject.sh"
. "$here/benchtargets.sh"
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
key=${3:-ctrl+End}
before=${4:-}
bench_target "$build" keytopaint
quilor="$build/quilor"
[ -x "$quilor" ] || { echo "no $quilor: build first" >&2; exit 1; }
for tool in xdotool geany; do
    command -v "$tool" >/dev/null || { echo "no $tool (apt-get install $tool)" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under an X server" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
awk -v n=500000 '{ line[NR] = $0 } END { for (i = 0; i < n; i++) print line[i % NR + 1] }' \
    "$here/data/sample.c" > big.c
bench_project big '        <File path="big.c" open="1"/>
' 0 0 > big.qlr

# Starts a program, finds its window, gives it a fixed size and the focus, times the key, ends it.
# time_one NAME TITLE COMMAND...: appends the figure to the variable NAME_times; TITLE is a pattern
# of the main window's title.
time_one() {
    local name=$1 title=$2
    shift 2
    rm -rf "$work/home" && mkdir -p "$work/home/config"
    # Quilor's first start would offer the header scan in a dialog.
    echo '<Configuration><ScanAvrLibc>FALSE</ScanAvrLibc></Configuration>' > "$work/home/Quilor.xml"
    QUILOR_HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" "$@" >/dev/null 2>&1 &
    local pid=$!
    local window
    window=$(xdotool search --sync --onlyvisible --pid "$pid" --name "$title" 2>/dev/null | head -1)
    xdotool windowsize --sync "$window" 1200 900 windowmove --sync "$window" 0 0 \
        windowactivate --sync "$window" >/dev/null 2>&1 || true
    [ -z "$before" ] || { xdotool key "$before"; sleep 1; }
    local ms
    ms=$("$build/bench/keytopaint" "$window" "$key") || ms=""
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -n "$ms" ] || { echo "$name: no figure" >&2; exit 1; }
    eval "${name}_times=\"\${${name}_times:-} $ms\""
}

r=0
while [ "$r" -lt "$rounds" ]; do
    if [ $((r % 2)) -eq 0 ]; then
        time_one quilor Quilor "$quilor" big.qlr
        time_one geany Geany geany -i -s -p -c "$work/home/geany" big.c
    else
        time_one geany Geany geany -i -s -p -c "$work/home/geany" big.c
        time_one quilor Quilor "$quilor" big.qlr
    fi
    r=$((r + 1))
done

median() { printf '%s\n' $1 | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
q=$(median "$quilor_times")
g=$(median "$geany_times")
echo "$key${before:+ after $before}, first time in a freshly opened 500000-line C file, key to first repaint; $rounds rounds"
echo "quilor: median $q ms  ($quilor_times )"
echo "geany:  median $g ms  ($geany_times )"
awk -v q="$q" -v g="$g" 'BEGIN { printf "ratio quilor/geany: %.1f\n", q / g }'
