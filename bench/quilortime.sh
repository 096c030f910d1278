# Sourced by the benchmark scripts that time a quilor run with /usr/bin/time -v.
# quilor_in BUILD_DIR: sets $quilor to the program built there, or stops when it or the timer is
# missing.
quilor_in() {
    quilor="$(cd "$1" && pwd)/quilor"
    [ -x "$quilor" ] || { echo "no $quilor: build first" >&2; exit 1; }
    [ -x /usr/bin/time ] || { echo "no /usr/bin/time: apt-get install time" >&2; exit 1; }
}
# time_field NAME FILE: one field of the report /usr/bin/time -v -o FILE wrote.
time_field() { sed -n "s/^[[:space:]]*$1: //p" "$2"; }
