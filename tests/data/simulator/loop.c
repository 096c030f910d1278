/* Prints one line over USART0, then toggles a pin for ever: only a stop ends it. */
#include <avr/io.h>

int main(void)
{
    UBRR0 = F_CPU / 16 / 9600 - 1;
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
