/*
 * Calls uart_init once, then toggle_led for ever; main never returns.
 */
#include "blink.h"
#include "drivers/uart.h"

int main(void)
{
    uart_init();
    for (;;)
        toggle_led();
}
