/* Pushes until the stack leaves the RAM: the simulator calls that a crash. */
#include <avr/io.h>

int main(void)
{
    SP = RAMSTART + 8;
    for (;;)
        __asm__ volatile("push r1");
}
