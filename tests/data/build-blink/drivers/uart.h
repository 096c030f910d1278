/*
 * Declares the UART setup and the blocking send of one character.
 */
#pragma once

void uart_init(void);
void uart_send(char c);
