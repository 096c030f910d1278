/*
 * Uses a struct, macro, variable and functions that its headers declare.
 */
#include "util.h"
#include "lib/libio.h"

int main(void)
{
    struct point p = {LIMIT, 0};
    helper(p.x);
    only_declared();
    lib_write(counter);
    return 0;
}
