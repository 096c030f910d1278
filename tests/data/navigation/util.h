/*
 * Shares util.c's counter and helper, a limit and a struct.
 */
#ifndef UTIL_H
#define UTIL_H

#define LIMIT 10

struct point {
    int x;
    int y;
};

extern int counter;

void helper(int n);
void only_declared(void);

#endif
