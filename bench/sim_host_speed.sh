#!/bin/sh
# Cycles per second of quilor-sim against the simavr command line, the same run for both: a busy
# loop of a fixed count on an atmega328p at 16 MHz that then sleeps with interrupts off, so both
# end by themselves after the same cycles. The two alternate; medians of the wall times.
# Prints both rates and their ratio (target: quilor-sim / simavr at least 0.9).
#
# usage: bench/sim_host_speed.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 7)
set -eu
. "$(dirname "$0")/benchtargets.sh"
bench_quilor "${1:-build}" quilor-sim
host=$quilor
rounds=${2:-7}
bench_need simavr simavr
bench_need avr-gcc gcc-avr

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/busy.c" <<'C'
#include <avr/interrupt.h>
#include <avr/sleep.h>
#include <stdint.h>
volatile uint32_t counter;
int main(void)
{
    for (uint32_t i = 0; i < 6000000; ++i)
        counter += i;
    cli();
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_enable();
    sleep_cpu();
    for (;;) {
    }
}
C
avr-gcc -mmcu=atmega328p -Os -o "$work/busy.elf" "$work/busy.c"
# The same firmware with no loop to speak of: what starting and ending costs each.
sed 's/6000000/1/' "$work/busy.c" > "$work/empty.c"
avr-gcc -mmcu=atmega328p -Os -o "$work/empty.elf" "$work/empty.c"

cycles=$("$host" --mcu atmega328p --freq 16000000 "$work/busy.elf" 2>&1 >/dev/null |
    sed -n 's/^quilor-sim: end done cycles=\([0-9]*\) .*/\1/p')
[ -n "$cycles" ] || { echo "quilor-sim did not end the busy loop" >&2; exit 1; }

now() { date +%s%N; }
host_times=""
simavr_times=""
host_starts=""
simavr_starts=""
time_host() {
    t0=$(now); "$host" --mcu atmega328p --freq 16000000 "$work/busy.elf" >/dev/null 2>&1; t1=$(now)
    "$host" --mcu atmega328p --freq 16000000 "$work/empty.elf" >/dev/null 2>&1; t2=$(now)
    host_times="$host_times $(( (t1 - t0) / 1000000 ))"
    host_starts="$host_starts $(( (t2 - t1) / 1000000 ))"
}
time_simavr() {
    t0=$(now); simavr -m atmega328p -f 16000000 "$work/busy.elf" >/dev/null 2>&1; t1=$(now)
    simavr -m atmega328p -f 16000000 "$work/empty.elf" >/dev/null 2>&1; t2=$(now)
    simavr_times="$simavr_times $(( (t1 - t0) / 1000000 ))"
    simavr_starts="$simavr_starts $(( (t2 - t1) / 1000000 ))"
}
bench_alternate "$rounds" time_simavr time_host
h=$(bench_median "$host_times")
s=$(bench_median "$simavr_times")
echo "busy loop: $cycles cycles; $rounds rounds"
awk -v c="$cycles" -v t="$s" -v all="$simavr_times" 'BEGIN { printf "simavr:     median %d ms, %.1f Mcycles/s  (%s )\n", t, c / t / 1000, all }'
awk -v c="$cycles" -v t="$h" -v all="$host_times" 'BEGIN { printf "quilor-sim: median %d ms, %.1f Mcycles/s  (%s )\n", t, c / t / 1000, all }'
awk -v h="$h" -v s="$s" 'BEGIN { printf "ratio quilor-sim/simavr cycles per second: %.3f (target >= 0.9)\n", s / h }'
hs=$(bench_median "$host_starts")
ss=$(bench_median "$simavr_starts")
echo "start and end alone (a firmware that sleeps at once): simavr $ss ms, quilor-sim $hs ms"
awk -v h="$h" -v s="$s" -v hs="$hs" -v ss="$ss" 'BEGIN { printf "ratio of the loop alone, start and end taken off: %.3f\n", (s - ss) / (h - hs) }'
