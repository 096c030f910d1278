/* Counts for ever at 9600 baud, one number a line, with a timer-paced pause between numbers. */
#include <avr/io.h>
#include <stdio.h>
#include <util/delay.h>

static int put(char c, FILE *stream)
{
    (void)stream;
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = c;
    return 0;
}

static FILE out = FDEV_SETUP_STREAM(put, NULL, _FDEV_SETUP_WRITE);

int main(void)
{
    UBRR0 = F_CPU / 16 / 9600 - 1;
    UCSR0B = 1 << TXEN0;
    for (unsigned n = 0;; ++n) {
        fprintf(&out, "%u\r\n", n);
        _delay_ms(3);
    }
}
