/* Sends back every byte it receives, for ever. */
#include <avr/io.h>

int main(void)
{
    UBRR0 = 0;
    UCSR0B = (1 << TXEN0) | (1 << RXEN0);
    for (;;) {
        while (!(UCSR0A & (1 << RXC0))) {
        }
        const char c = UDR0;
        while (!(UCSR0A & (1 << UDRE0))) {
        }
        UDR0 = c;
    }
}
