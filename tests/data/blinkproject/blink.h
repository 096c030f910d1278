/*
 * Declares the function that main calls in its endless loop.
 */
#pragma once
void toggle_led(void);
