/* Declares led_on, which led.c defines with an empty body. */
void led_on(void);
