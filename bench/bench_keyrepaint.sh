#!/usr/bin/env bash
# bench_keyrepaint.sh BUILD_DIR [ROUNDS]: key → first repaint in Quilor and in Geany, side by
# side on one X screen with the accessibility bus on (as on a desktop where a screen reader
# runs), timed by bench/keyrepaint_probe (an X client, XDamage):
#  - a typed key at the last line of a 50 000-line C file (both editors open the file once);
#  - the first Ctrl+End in the freshly opened 500 000-line file, then a typed key at its last line
#    and Page Up near its end (both editors start afresh on the file every round).
# The two editors take turns round by round, each leading every other round; the figures are the
# medians, with Quilor's time as a multiple of Geany's, as rows of the targets table.
# Needs an X screen with a window manager and the accessibility bus on a session bus, e.g.
#   ../shared/tools/with-desktop --a11y bench/bench_keyrepaint.sh build
# and xdotool and geany. QUILOR=PROGRAM times that program instead of BUILD_DIR's (another build).
set -euo pipefail
build=${1:?usage: bench_keyrepaint.sh BUILD_DIR [ROUNDS]}
rounds=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/benchtargets.sh"
. "$here/benchproject.sh"
bench_target "$build" keyrepaint_probe
if [ -z "${QUILOR:-}" ]; then
    cmake --build "$build" --target quilor >/dev/null
    bench_quilor "$build"
else
    quilor=$QUILOR
fi
probe="$(cd "$build" && pwd)/bench/keyrepaint_probe"
bench_need xdotool xdotool
bench_need geany geany
bench_need dbus-send dbus
[ -n "${DISPLAY:-}" ] || { echo "no X screen: DISPLAY is not set" >&2; exit 1; }
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || { echo "no accessibility bus on the session bus" >&2; exit 1; }
# What a screen reader switches on when it starts; GTK's bridge needs no switch.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

work=$(mktemp -d)
pids=()
finish() {
    # Killed outright: an editor asked to quit would first ask about the changed text.
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# A C file of LINES lines: functions with comments, declarations and statements.
c_file() {
    awk -v lines="$1" 'BEGIN {
        for (n = 1; n <= lines; ) {
            print "/* step " n ": scale the sample and keep the running sum */"; n++
            print "static int step_" n "(int value, const char *name)"; n++
            print "{"; n++
            print "    int total = value * " (n % 97) " + 0x" sprintf("%x", n % 4096) ";"; n++
            print "    if (name && name[0] == '\''#'\'') total -= 1; // marked samples count one less"; n++
            print "    return total;"; n++
            print "}"; n++
        }
    }' | head -n "$1"
}

# start_editor NAME FILE: starts the editor on FILE (Quilor on a project holding it) with a
# configuration of its own, waits for its window, gives it the same size and place as the other's
# and lets it load; sets $window.
start_editor() {
    local name=$1 file=$2 pid project="${2%.c}.qlr"
    rm -rf "${work:?}/${name:?}" && mkdir -p "$work/$name/home" "$work/$name/run"
    case $name in
    quilor)
        chmod 700 "$work/quilor/run"
        # Quilor's first start would offer the header scan in a dialog.
        printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
            '<Configuration><ScanAvrLibc>FALSE</ScanAvrLibc></Configuration>' \
            >"$work/quilor/home/Quilor.xml"
        bench_project "$(basename "$project" .qlr)" "        <File path=\"$(basename "$file")\" open=\"1\"/>
" 0 0 >"$project"
        QUILOR_HOME="$work/quilor/home" XDG_CONFIG_HOME="$work/quilor/xdg" \
            XDG_RUNTIME_DIR="$work/quilor/run" "$quilor" --new-window "$project" >/dev/null 2>&1 &
        ;;
    geany)
        geany --new-instance --no-session --no-plugins --config="$work/geany/home" "$file" \
            >/dev/null 2>&1 &
        ;;
    esac
    pid=$!
    pids+=("$pid")
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    xdotool windowsize --sync "$window" 1200 900 windowmove --sync "$window" 0 0 >/dev/null 2>&1 ||
        true
    # Loading 500 000 lines takes seconds on a busy machine.
    sleep 8
    xdotool windowactivate --sync "$window"
    sleep 0.5
}

# stop_editors: ends every editor started so far.
stop_editors() {
    # Reaped in the same quiet block, or the shell reports each one "Killed".
    for pid in "${pids[@]}"; do { kill -9 "$pid" && wait "$pid"; } 2>/dev/null || true; done
    pids=()
}

# measure EDITOR WINDOW KEY COUNT MEASURE: the probe's times, after the window is brought to the
# front, appended to the samples of EDITOR for MEASURE.
measure() {
    xdotool windowactivate --sync "$2"
    sleep 0.5
    "$probe" "$2" "$3" "$4" >>"$work/$1.$5" ||
        { echo "no answer to $3 in $1 ($5)" >&2; return 1; }
}

# The 50 000-line file: each editor opened on it once, its caret taken to the end untimed.
c_file 50000 >"$work/big50000.c"
start_editor quilor "$work/big50000.c"
quilor_window=$window
start_editor geany "$work/big50000.c"
geany_window=$window
for w in "$quilor_window" "$geany_window"; do
    xdotool windowactivate --sync "$w" key ctrl+End
done
sleep 3
keys_quilor() { measure quilor "$quilor_window" x 3 "key at line 50000"; }
keys_geany() { measure geany "$geany_window" x 3 "key at line 50000"; }
bench_alternate "$rounds" keys_quilor keys_geany
stop_editors

# The 500 000-line file, each editor afresh every round: its first jump to the end, then typing
# there and Page Up (Page Down back, untimed).
c_file 500000 >"$work/big500000.c"
fresh_round() {
    start_editor "$1" "$work/big500000.c"
    measure "$1" "$window" ctrl+End 1 "first Ctrl+End, 500000 lines"
    # What the jump leaves to do after its first repaint (styling further on) ends first.
    sleep 8
    measure "$1" "$window" x 3 "key at line 500000"
    measure "$1" "$window" Prior 1 "Page Up near the end, 500000 lines"
    "$probe" "$window" Next 1 >/dev/null
    stop_editors
}
fresh_quilor() { fresh_round quilor; }
fresh_geany() { fresh_round geany; }
bench_alternate "$rounds" fresh_quilor fresh_geany

# row MEASURE TARGET: the medians of both editors' samples for MEASURE as a row of the table.
row() {
    bench_row "$1" "$(bench_median "$(cat "$work/quilor.$1")")" Geany \
        "$(bench_median "$(cat "$work/geany.$1")")" ms "$2"
}
echo "key -> first repaint, accessibility bus on; medians of $rounds alternating rounds" \
    "($(wc -l <"$work/quilor.key at line 50000") keys each at line 50 000," \
    "$(wc -l <"$work/quilor.first Ctrl+End, 500000 lines") fresh starts each on 500 000 lines)"
row "key at line 50000" "x 1.5"
row "key at line 500000" 5
row "Page Up near the end, 500000 lines" "x 2"
row "first Ctrl+End, 500000 lines" 100
