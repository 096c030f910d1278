/*/ x */ int a; // c /* d
#include <avr/io.h>
char *s = "a;}", t = (1, (2));
T operator+(T a); f(x).y = 1; 3.14 0x1FL
"unterminated