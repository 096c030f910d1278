/*
 * Gives the LED's bit number and declares one blink step.
 */
#pragma once

#define LED_BIT 5

void blink_once(void);
