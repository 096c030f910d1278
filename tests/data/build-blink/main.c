/*
 * Makes the LED pin an output, then toggles it and sends a dot for ever.
 */
#include <avr/io.h>
#include <util/delay.h>

#include "blink.h"
#include "drivers/uart.h"

void blink_once(void)
{
    PORTB ^= (1 << LED_BIT);
    _delay_ms(250);
}

int main(void)
{
    DDRB |= (1 << LED_BIT);
    uart_init();
    for (;;) {
        blink_once();
        uart_send('.');
    }
}
