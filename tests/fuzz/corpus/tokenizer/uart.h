/*
 * Declares a buffered UART interface with a shared receive buffer and an inline check for waiting
 * data.
 */
#ifndef UART_H
#define UART_H

#include <stdint.h>
#include "config.h"

#define UART_BUFFER_SIZE 32 /* bytes, a power of two */

typedef enum { UART_OK, UART_BUSY = 4, UART_ERROR } uart_status_t;

typedef struct uart_fifo uart_fifo_t;

struct uart_fifo {
    volatile uint8_t head, tail;
    uint8_t data[UART_BUFFER_SIZE];
    unsigned overflow : 1;
};

extern uart_fifo_t uart_rx;

void uart_init(uint32_t baud);
uart_status_t uart_put(char c);
int uart_get(void);
/* Gives 1 while the indexes differ; equal indexes count as empty. */
static inline uint8_t uart_ready(void) { return uart_rx.head != uart_rx.tail; }

#endif
