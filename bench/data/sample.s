; Copies a block from flash to RAM and blinks PB5 while it waits.
; r24:r25 = destination, r22:r23 = source in flash, r20 = count.
#include <avr/io.h>
#define COUNT 16 /* bytes per block */

        .section .text
        .global copy_block
        .func copy_block
copy_block:
        push ZL
        push ZH
        movw ZL, r22            // Z points at the source
        movw XL, r24
        ldi r18, 0b00100000
        out _SFR_IO_ADDR(DDRB), r18
loop:   lpm r0, Z+
        st X+, r0
        dec r20
        brne loop
        in r19, _SFR_IO_ADDR(PORTB)
        eor r19, r18
        out _SFR_IO_ADDR(PORTB), r19
        sbi PORTB, 5
        cbi portb, 5
        ldi r16, 0xFF           ; all ones
        ldi r17, 1.5
        cpi r20, COUNT+1
        /* a comment
           over two lines */
        pop ZH
        pop ZL
        ret
        .endfunc
message: .asciz "done"
        .byte 'a', 0x0a
