# Sourced by the benchmark scripts: building what they run, taking turns with the peer, medians,
# and the row that sets a figure beside its peer and its target.

# bench_target BUILD_DIR TARGET: builds TARGET in BUILD_DIR, or stops and says how to configure
# the folder for it (the benchmarks build only when asked).
bench_target() {
    if ! grep -q '^QUILOR_BENCH:BOOL=ON$' "$1/CMakeCache.txt" 2>/dev/null; then
        echo "$1 builds no benchmarks: cmake -S . -B $1 -DQUILOR_BENCH=ON, then run this again" >&2
        exit 1
    fi
    cmake --build "$1" --target "$2" >/dev/null
}

# bench_quilor BUILD_DIR [PROGRAM]: sets $quilor to PROGRAM (default quilor) built in BUILD_DIR,
# or stops when it is not there.
bench_quilor() {
    quilor="$(cd "$1" && pwd)/${2:-quilor}"
    [ -x "$quilor" ] || { echo "no $quilor: build first" >&2; exit 1; }
}

# bench_need COMMAND PACKAGE: stops, naming the Debian package, when COMMAND is not there.
bench_need() {
    command -v "$1" >/dev/null || { echo "no $1 (apt-get install $2)" >&2; exit 1; }
}

# bench_time_field NAME FILE: one field of the report `/usr/bin/time -v -o FILE` wrote.
bench_time_field() { sed -n "s/^[[:space:]]*$1: //p" "$2"; }

# bench_alternate ROUNDS F1 F2 [F3...]: runs the shell functions once each per round, round r
# starting with the (r mod count)-th and going on in turn, so the machine's drift falls on all.
bench_alternate() {
    _rounds=$1
    shift
    _r=0
    while [ "$_r" -lt "$_rounds" ]; do
        _i=0
        while [ "$_i" -lt $# ]; do
            eval "_f=\${$(( (_r + _i) % $# + 1 ))}"
            "$_f"
            _i=$((_i + 1))
        done
        _r=$((_r + 1))
    done
}

# bench_median "V1 V2 ...": the middle value, the mean of the two middle ones for an even count.
bench_median() {
    printf '%s\n' $1 | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_row MEASURE QUILOR PEER_NAME PEER UNIT TARGET: one row of the targets table, as Markdown:
# the two figures, their ratio, the target and whether it is met. TARGET is `x N` for at most N
# times the peer, or `N` for at most N UNIT; an empty figure (the run failed) meets nothing.
bench_row() {
    awk -v what="$1" -v q="$2" -v peer="$3" -v p="$4" -v unit="$5" -v target="$6" 'BEGIN {
        if (target ~ /^x /) {
            limit = substr(target, 3) + 0
            told = "<= " substr(target, 3) " x " peer
        } else {
            limit = target + 0
            told = "<= " target " " unit
        }
        if (q == "" || p == "" || p + 0 == 0) {
            printf "| %s | %s | %s %s | | %s | not run |\n", what, q, peer, p, told
            exit
        }
        ratio = q / p
        met = (target ~ /^x /) ? ratio <= limit : q + 0 <= limit
        printf "| %s | %.4g %s | %s %.4g %s | %.2f | %s | %s |\n", what, q, unit, peer, p, unit,
            ratio, told, met ? "met" : "NOT MET"
    }'
}
