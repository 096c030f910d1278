/*
 * Defines led_on, declared in led.h, with an empty body.
 */
#include "led.h"

void led_on(void)
{
}
