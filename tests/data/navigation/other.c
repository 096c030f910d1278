/*
 * Repeats two names of util.c: a static helper and twin.
 */
#include "util.h"

static void helper(int n)
{
    (void)n;
}

void other(void)
{
    helper(LIMIT);
}

int twin = 2;
