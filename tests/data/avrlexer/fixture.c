/* Header: größe
 * spans lines, ünïcode ✓
 */
#include <avr/io.h>
#define MSG "multi \
line" /* c */
#define X(a) \
    ((a) + 1) // tail
static const char s[] = "tab\t \"quote\" é";
char c = '\'', d = 'x', e = 'ß';
int n = 0x1F + 017 + 0b101 + 1.5e3f + 10UL; /* open

still */ int after;
void f(void)
{
    asm volatile("ldi r16, 0xFF ; load
                  out 0x05, r16" ::: "r16");
    asm("nop"); asm ("sei");
    x = "unterminated
    y = 'z
    // ✓ comment with UTF-8 and a trailing backslash \
    continued comment
}lone CR line#pragma once
/* unclosed at the end
