#!/usr/bin/env bash
# bench_keyrepaint.sh BUILD_DIR [ROUNDS]: key → first repaint in Quilor and in Geany, side by
# side on one X screen with the accessibility bus on (as on a desktop where a screen reader
# runs): a typed key at the last line of a 50 000-line and of a 500 000-line C file, and Page Up
# near the end of the 500 000-line one. The two editors take turns round by round; the figures
# are the medians, with Quilor's time as a multiple of Geany's.
# Needs an X screen with a window manager and the accessibility bus on a session bus, e.g.
#   dbus-run-session -- sh -c '/usr/libexec/at-spi-bus-launcher --launch-immediately &
#     xvfb-run -a -s "-screen 0 1600x1000x24" sh -c "openbox & bench/bench_keyrepaint.sh build"'
# and xdotool and geany. QUILOR=PROGRAM times that program instead of BUILD_DIR's (another build).
set -euo pipefail
build=${1:?usage: bench_keyrepaint.sh BUILD_DIR [ROUNDS]}
rounds=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/benchtargets.sh"
bench_target "$build" keyrepaint_probe
if [ -z "${QUILOR:-}" ]; then
    cmake --build "$build" --target quilor >/dev/null
    QUILOR="$(cd "$build" && pwd)/quilor"
fi
quilor=$QUILOR
probe="$(cd "$build" && pwd)/bench/keyrepaint_probe"
for tool in xdotool geany dbus-send; do
    command -v "$tool" >/dev/null || { echo "no $tool: apt-get install $tool" >&2; exit 1; }
done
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

# start_editor NAME FILE: starts the editor on FILE (Quilor on a project holding it), waits for
# its window and puts the caret at the end of the text; sets $window.
start_editor() {
    local name=$1 file=$2 pid project="${2%.c}.qlr"
    case $name in
    quilor)
        mkdir -p "$work/quilor/home" "$work/quilor/run"
        chmod 700 "$work/quilor/run"
        printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
            '<Configuration><ScanAvrLibc>FALSE</ScanAvrLibc></Configuration>' \
            >"$work/quilor/home/Quilor.xml"
        printf '<?xml version="1.0"?>\n<Project>%s<Files><File path="%s" open="1"/></Files></Project>\n' \
            "$(basename "$project" .qlr)" "$(basename "$file")" >"$project"
        QUILOR_HOME="$work/quilor/home" XDG_CONFIG_HOME="$work/quilor/xdg" \
            XDG_RUNTIME_DIR="$work/quilor/run" "$quilor" --new-window "$project" >/dev/null 2>&1 &
        ;;
    geany)
        geany --new-instance --no-session --no-plugins --config="$work/geany" "$file" \
            >/dev/null 2>&1 &
        ;;
    esac
    pid=$!
    pids+=("$pid")
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    # Loading and the first jump to the end of 500 000 lines take seconds on a busy machine.
    sleep 8
    xdotool windowactivate --sync "$window" key ctrl+End
    sleep 8
}

# measure WINDOW KEY COUNT: the probe's times after the window is brought to the front.
measure() {
    xdotool windowactivate --sync "$1"
    sleep 0.5
    "$probe" "$1" "$2" "$3" || { echo "no answer to $2 in $editor, $lines lines" >&2; return 1; }
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

report() { # report WHAT TARGET: the medians of $work/quilor.WHAT and $work/geany.WHAT
    local q g
    q=$(median <"$work/quilor.$1")
    g=$(median <"$work/geany.$1")
    awk -v what="$1" -v q="$q" -v g="$g" -v target="$2" -v n="$(wc -l <"$work/quilor.$1")" \
        'BEGIN { printf "%-34s Quilor %8.2f ms   Geany %8.2f ms   ratio %6.2f   (%s; %d keys each)\n",
                 what, q, g, q / g, target, n }'
}

for lines in 50000 500000; do
    mkdir -p "$work/lines$lines"
    file="$work/lines$lines/big$lines.c"
    c_file "$lines" >"$file"
    start_editor quilor "$file"
    quilor_window=$window
    start_editor geany "$file"
    geany_window=$window
    for _ in $(seq "$rounds"); do
        for editor in quilor geany; do
            [ $editor = quilor ] && w=$quilor_window || w=$geany_window
            measure "$w" x 3 >>"$work/$editor.key at line $lines"
            if [ "$lines" = 500000 ]; then
                measure "$w" Prior 1 >>"$work/$editor.Page Up near the end"
                "$probe" "$w" Next 1 >/dev/null
            fi
        done
    done
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
done

report "key at line 50000" "target 1.5 x Geany"
report "key at line 500000" "target 5 ms"
report "Page Up near the end" "target 2 x Geany, 500 000 lines"
