#ifndef BLINK_H
#define BLINK_H

#include <avr/io.h>

/* The LED sits on PB5 (digital pin 13 on an Arduino Uno). */
#define LED_DDR  DDRB
#define LED_PORT PORTB
#define LED_BIT  PB5

#define BLINK_PERIOD_MS 500

#endif /* BLINK_H */
