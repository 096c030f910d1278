# Sourced by the benchmark scripts that run a benchmark program. The benchmarks build only when
# asked: bench_target BUILD_DIR TARGET builds TARGET in BUILD_DIR, or stops and says how to
# configure the folder for it.
bench_target() {
    if ! grep -q '^QUILOR_BENCH:BOOL=ON$' "$1/CMakeCache.txt" 2>/dev/null; then
        echo "$1 builds no benchmarks: cmake -S . -B $1 -DQUILOR_BENCH=ON, then run this again" >&2
        exit 1
    fi
    cmake --build "$1" --target "$2" >/dev/null
}
