/*
 * Polled USART0 output; call uart_init before either of the others.
 */
#ifndef UART_H
#define UART_H

#include <stdint.h>

void uart_init(uint32_t baud);
void uart_putc(char c);
void uart_puts(const char *text);

#endif /* UART_H */
