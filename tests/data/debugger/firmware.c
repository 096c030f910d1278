/* The debugger's test firmware: a struct, an array, a call to step into and out of, a counter to
   watch, a line without code for a breakpoint to move from, and an end (sleep, interrupts off). */
#include <avr/io.h>
#include <avr/interrupt.h>
#include <avr/sleep.h>

struct point {
    int x;
    int y;
};

volatile unsigned char counter;
unsigned char table[4] = {10, 20, 30, 40};

static void uart_send(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = c;
}

int add(int a, int b)
{
    int sum = a + b;
    return sum;
}

int main(void)
{
    struct point p = {3, 4};
    int total = 0;
    UCSR0B = 1 << TXEN0;

    for (unsigned char i = 0; i < 4; ++i) {
        counter = i;
        total = add(total, table[i]);

        uart_send('0' + i);
    }
    p.x = total;
    uart_send('\n');
    cli();
    sleep_mode();
    return p.x + p.y;
}

/* Bytes in the EEPROM (EEMEM, spelt out so that the lines above keep their numbers). */
const unsigned char calibration[3] __attribute__((section(".eeprom"))) = {0xc1, 0xc2, 0xc3};
