/*
 * Holds the shared counter, which helper raises by its argument.
 */
#include "util.h"

int counter = 0;

void helper(int n)
{
    counter += n;
}

int twin = 1;
