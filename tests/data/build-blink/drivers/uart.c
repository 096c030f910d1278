/*
 * Enables the UART transmitter and sends a greeting, waiting before each character for an empty
 * data register.
 */
#include <avr/io.h>

#include "uart.h"

static const char greeting[] = "blink\r\n";

void uart_init(void)
{
    UBRRL = 51;
    UCSRB = (1 << TXEN);
    for (const char *p = greeting; *p; ++p)
        uart_send(*p);
}

void uart_send(char c)
{
    while (!(UCSRA & (1 << UDRE)))
        ;
    UDR = c;
}
