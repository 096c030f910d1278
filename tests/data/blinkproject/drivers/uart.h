/*
 * Declares uart_init, which main calls once before its loop.
 */
#pragma once
void uart_init(void);
