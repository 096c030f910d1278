/*
 * Sends over USART0 by polling and receives through a ring buffer that the interrupt fills and
 * uart_get empties.
 */
#include <avr/io.h>
#include <avr/interrupt.h>
#include "uart.h"

uart_fifo_t uart_rx;
static const char hex[] = "0123456789ABCDEF";
enum state { IDLE, RUNNING } state;

void uart_init(uint32_t baud)
{
    uint16_t ubrr = F_CPU / 16 / baud - 1;
    UBRR0H = (uint8_t)(ubrr >> 8);
    UBRR0L = (uint8_t)ubrr;
    UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

uart_status_t uart_put(char c)
{
    while (!(UCSR0A & _BV(UDRE0)))
        ;
    UDR0 = c;
    return UART_OK;
}

int uart_get(void)
{
    /* Equal counters mean empty: both run on and are reduced to an index only on access. */
    if (uart_rx.head == uart_rx.tail)
        return -1;
    return uart_rx.data[uart_rx.tail++ % UART_BUFFER_SIZE];
}

ISR(USART_RX_vect)
{
    uart_rx.data[uart_rx.head++ % UART_BUFFER_SIZE] = UDR0;
}
