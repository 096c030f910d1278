/*
 * Toggles the LED every 500 ms and, after a greeting, sends "tick" on every tenth pass, about
 * every five seconds.
 */
#include <stdint.h>
#include <util/delay.h>

#include "blink.h"
#include "drivers/uart.h"

static void led_init(void)
{
    LED_DDR |= (1 << LED_BIT);
}

static void led_toggle(void)
{
    LED_PORT ^= (1 << LED_BIT);
}

int main(void)
{
    uint16_t count = 0;

    led_init();
    uart_init(9600);
    uart_puts("blink\r\n");

    for (;;) {
        led_toggle();
        if (++count % 10 == 0)
            uart_puts("tick\r\n");
        _delay_ms(BLINK_PERIOD_MS);
    }
}
