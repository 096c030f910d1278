/*
 * Defines uart_init with an empty body, so calling it changes nothing.
 */
#include "uart.h"

void uart_init(void)
{
}
