/* Prints one line over USART0, then sleeps with interrupts off: the simulator ends by itself. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

static void send(const char *text)
{
    for (; *text; ++text) {
        while (!(UCSR0A & (1 << UDRE0))) {
        }
        UCSR0A |= 1 << TXC0;
        UDR0 = *text;
    }
    while (!(UCSR0A & (1 << TXC0))) {
    }
}

int main(void)
{
    /* The fastest rate: simavr pauses a moment at every read of the UART's status, so a
       character that takes fewer polls takes less time on the host. */
    UBRR0 = 0;
    UCSR0B = 1 << TXEN0;
    UCSR0C = 3 << UCSZ00;
    send("Hello from the simulator\n");
    cli();
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_enable();
    sleep_cpu();
    for (;;) {
    }
}
