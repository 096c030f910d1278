/* Prints one line over USART0, then toggles a pin for ever: only a stop ends it. */
#include <avr/io.h>

int main(void)
{
    /* The fastest rate: simavr pauses a moment at every read of the UART's status, so a
       character that takes fewer polls takes less time on the host. */
    UBRR0 = 0;
    UCSR0B = 1 << TXEN0;
    for (const char *text = "looping\n"; *text; ++text) {
        while (!(UCSR0A & (1 << UDRE0))) {
        }
        UDR0 = *text;
    }
    DDRB = 1;
    for (;;)
        PORTB ^= 1;
}
