#!/usr/bin/env bash
# Where users wait, against the peer of each, in one run: every benchmark below once in a row on
# one build, each with its own medians of alternating rounds, then one table of the figures, the
# peers', their ratio, the target and whether it is met.
#  - bench/bench_keyrepaint.sh: a typed key at line 50 000 and 500 000, Page Up near the end and
#    the first Ctrl+End on 500 000 lines, against Geany, with the accessibility bus;
#  - bench_restorewindow: Restore Project of a 2 000-file project against `unzip -o`;
#  - bench_projectsearch: Find in Project Files, four cases, against `grep -rn`;
#  - bench/cli_fixed_cost.sh: `quilor --build` on an up-to-date 50-file tree against make;
#  - bench/start_memory.sh: resident memory 2 s after opening blink, against Geany.
# The X benchmarks run on private X screens through the with-desktop tool (WITH_DESKTOP, by
# default the shared folder's beside the source tree); the others offscreen. The figures are worth
# comparing on a Release build only.
#
# usage: bench/issue_targets.sh BUILD_DIR   (about ten minutes)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/benchtargets.sh"
build=$(cd "${1:?usage: issue_targets.sh BUILD_DIR}" && pwd)
desktop=${WITH_DESKTOP:-$here/../../shared/tools/with-desktop}
[ -x "$desktop" ] || {
    echo "no $desktop: set WITH_DESKTOP to a command that runs its arguments on an X screen with" \
        "a window manager (and with --a11y, the accessibility bus)" >&2
    exit 1
}
for target in quilor bench_restorewindow bench_projectsearch keyrepaint_probe insight_dump; do
    bench_target "$build" "$target"
done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=$work/rows

# run NAME COMMAND...: runs one benchmark, its output shown and kept in $work/NAME; a failure
# becomes a row of its own.
run() {
    local name=$1 status=0
    shift
    echo "== $name"
    # Without the offscreen platform's notes on what it cannot do.
    "$@" 2>&1 | { grep -v '^This plugin does not support\|^QStandardPaths: ' || true; } |
        tee "$work/$name" || status=$?
    [ "$status" -eq 0 ] || echo "| $name | | | | | not run (exit $status) |" >>"$rows"
    return 0
}
# markdown_rows NAME: the rows a benchmark script printed.
markdown_rows() { grep '^| ' "$work/$1" >>"$rows" || true; }

run keyrepaint "$desktop" --a11y "$here/bench_keyrepaint.sh" "$build"
markdown_rows keyrepaint

run restore env QT_QPA_PLATFORM=offscreen "$build/bench/bench_restorewindow"
bench_row "restore of the 2 000-file project, answer -> window ready" \
    "$(sed -n 's/^ *Quilor, answer -> window ready *\([0-9.]*\) ms.*/\1/p' "$work/restore")" \
    "unzip -o" "$(sed -n 's/^ *unzip -o *\([0-9.]*\) ms.*/\1/p' "$work/restore")" ms "x 1.5" \
    >>"$rows"

run search env QT_QPA_PLATFORM=offscreen "$build/bench/bench_projectsearch"
for case in plain "ignore case" "whole word" regex; do
    ours="" grep_ms=""
    read -r ours grep_ms < <(sed -n "s/^$case  *\([0-9.]*\)  *\([0-9.]*\) .*/\1 \2/p" "$work/search")
    bench_row "Find in Project Files, $case, Return -> rows painted" "${ours:-}" "grep -rn" \
        "${grep_ms:-}" ms "x 1.0" >>"$rows"
done

run cli "$here/cli_fixed_cost.sh" "$build"
markdown_rows cli

# Without the accessibility bus: what a start costs where no screen reader runs.
run memory "$desktop" "$here/start_memory.sh" "$build"
markdown_rows memory

echo
echo "Targets, $build ($build_type build), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
echo "| measure | Quilor | peer | ratio | target | met |"
echo "|---|---|---|---|---|---|"
cat "$rows"
! grep -q 'NOT MET\|not run' "$rows"
