/*
 * Serial echo with a blinking status LED for an ATmega128 at 16 MHz.
 * Characters received on USART0 are sent back; the LED on PB5 toggles
 * once per second from the timer 1 compare interrupt.
 */
#include <avr/io.h>
#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <stdint.h>

#define F_CPU 16000000UL /* clock in Hz */
#define BAUD 9600
// 16000000 / 153600 truncates to 104, so the value is 103 and the real rate 16000000 / (16 * 104),
// about 9615 baud.
#define UBRR_VALUE ((F_CPU / (16UL * BAUD)) - 1)
#define LED_BIT PB5
#define RING_SIZE 32 // must be a power of two

// The mask wraps the index without a division: 31 + 1 = 32, and 32 & 31 = 0.
#define RING_NEXT(i) \
    (((i) + 1) & (RING_SIZE - 1))

static volatile uint8_t ring[RING_SIZE];
// The receive interrupt alone moves head and the main loop alone moves tail; equal indexes mean an
// empty ring.
static volatile uint8_t head, tail;
static volatile uint16_t ticks = 0;

static const char banner[] PROGMEM = "Echo ready\r\n";
static const float scale = 1.5f;
static const int table[4] = {0x1F, 017, 0b1010, 10};

static void usart_init(void)
{
    UBRR0H = (uint8_t)(UBRR_VALUE >> 8);
    UBRR0L = (uint8_t)UBRR_VALUE;
    UCSR0B = (1 << RXEN0) | (1 << TXEN0) | (1 << RXCIE0);
    UCSR0C = (1 << UCSZ01) | (1 << UCSZ00); /* 8N1 */
}

static void usart_put(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = c;
}

static void usart_puts_P(const char *s)
{
    char c;
    while ((c = pgm_read_byte(s++)) != '\0')
        usart_put(c);
}

static void timer_init(void)
{
    TCCR1B = (1 << WGM12) | (1 << CS12); /* CTC, clk/256 */
    // At 16 MHz / 256 one second is 62500 counts, 0 included, hence 62499. The high byte goes
    // first because the timer takes both when the low byte is written.
    OCR1AH = (uint8_t)(62499 >> 8);
    OCR1AL = (uint8_t)62499;
    TIMSK |= (1 << OCIE1A);
}

ISR(USART0_RX_vect)
{
    uint8_t next = RING_NEXT(head);
    // UDR0 is read even when the ring is full, since the read clears the interrupt's cause; the
    // byte is then dropped. One slot stays free, so at most 31 characters wait.
    uint8_t data = UDR0;
    if (next != tail) {
        ring[head] = data;
        head = next;
    }
}

ISR(TIMER1_COMPA_vect)
{
    ticks++;
    PORTB ^= (1 << LED_BIT);
}

// Works from the top bit down with polynomial 0x07, starting at 0: the single byte 0x01 gives
// 0x07, and n = 0 returns 0.
static uint8_t crc8(const uint8_t *p, uint8_t n)
{
    uint8_t crc = 0;
    while (n--) {
        crc ^= *p++;
        for (uint8_t i = 0; i < 8; i++)
            crc = (crc & 0x80) ? (uint8_t)((crc << 1) ^ 0x07) : (uint8_t)(crc << 1);
    }
    return crc;
}

static void delay_cycles(void)
{
    asm volatile("nop\n\t"
                 "nop" ::);
    asm volatile("push r24" ::);
    asm volatile("ldi r24, 0x10" ::);
    asm volatile("out PORTA, r24" ::);
    asm volatile("pop r24" ::);
}

int main(void)
{
    DDRB |= (1 << LED_BIT);
    usart_init();
    timer_init();
    usart_puts_P(banner);
    asm volatile("sei" ::);
    for (;;) {
        if (head != tail) {
            char c = ring[tail];
            tail = RING_NEXT(tail);
            if (c == '\r')
                usart_put('\n');
            usart_put(c);
        }
        // 3600 * 1.5 is 5400 ticks, or 90 minutes at one tick a second.
        if (ticks > 3600 * scale) {
            uint8_t sum = crc8((const uint8_t *)ring, RING_SIZE);
            usart_put(sum == 0 ? '0' : '1');
            ticks = 0;
            delay_cycles();
        }
    }
    return table[0];
}
