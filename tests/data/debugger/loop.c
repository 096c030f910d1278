/* Runs until it is stopped: polls the UART and echoes each byte it receives, so a test decides
   when the echo line runs. */
#include <avr/io.h>

int main(void)
{
    UCSR0B = (1 << RXEN0) | (1 << TXEN0);
    for (;;) {
        if (UCSR0A & (1 << RXC0)) {
            unsigned char c = UDR0;
            UDR0 = c;
        }
    }
}
