/* Sends bytes a line-buffered log would mangle, the last without a line end, then sleeps with
   interrupts off. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

int main(void)
{
    static const char text[] = "crlf\r\ntab\there\x01 end";
    UBRR0 = 0;
    UCSR0B = 1 << TXEN0;
    for (const char *c = text; *c; ++c) {
        while (!(UCSR0A & (1 << UDRE0))) {
        }
        UCSR0A |= 1 << TXC0;
        UDR0 = *c;
    }
    while (!(UCSR0A & (1 << TXC0))) {
    }
    cli();
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_enable();
    sleep_cpu();
    for (;;) {
    }
}
