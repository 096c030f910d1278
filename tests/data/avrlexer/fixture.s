; AVR assembler, größe ✓
.include "m128def.inc"
.equ LED = 5 /* block
   comment */
loop:   ldi r16, 0xFF
        out PORTB, r16 ; ünï
        .db "text é", 0x0A, 0b1010, 017
        rjmp loop
#define T 1
        lds r17, label+1 // c++ comment
/* open to the end
label: .byte 1
