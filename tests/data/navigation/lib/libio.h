/* Declares two functions and a constant; main.c calls only lib_write. */
#define LIB_PORT 3

void lib_write(int value);
void lib_flush(void);
