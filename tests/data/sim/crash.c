/* Pushes until the stack leaves the data space: the simulator calls that a crash. The stack
   starts below the I/O registers, so no push writes to the UART. */
#include <avr/io.h>

int main(void)
{
    SP = 0x1f;
    for (;;)
        __asm__ volatile("push r1");
}
