/*
 * Sends text over USART0 by polling; uart_init must run first, as it sets the rate and enables the
 * transmitter.
 */
#include <avr/io.h>

#include "uart.h"

void uart_init(uint32_t baud)
{
    /* With F_CPU at 16 MHz, 9600 baud gives 104 - 1 = 103. */
    uint16_t divisor = (uint16_t)(F_CPU / (16UL * baud) - 1);

    UBRR0H = (uint8_t)(divisor >> 8);
    UBRR0L = (uint8_t)divisor;
    UCSR0B = (1 << TXEN0);
    UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);
}

void uart_putc(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = (uint8_t)c;
}

void uart_puts(const char *text)
{
    while (*text)
        uart_putc(*text++);
}
