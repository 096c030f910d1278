/* The stack runs out of the data space inside a function: the simulator calls that a crash, at a
   line the debug information knows. */
#include <avr/io.h>

static void overflow(void)
{
    SP = 0x1f;
    for (;;)
        __asm__ volatile("push r1");
}

int main(void)
{
    overflow();
    return 0;
}
