; For the devices avr-gcc compiles no C for: code and EEPROM only.
        .section .text
        .global main
main:   rjmp main

        .section .eeprom,"aw",@progbits
        .byte 1, 2, 3
