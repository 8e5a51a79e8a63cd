/*
 * Computes a*b/c in 64 bits, rounding halves away from zero: MulDiv(5, 1, 2) is 3, MulDiv(-5, 1,
 * 2) is -3.
 */
#include "platform/ui/UiApi.h"

#include <cstdlib>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long num = static_cast<long long>(a) * b;
    long long den = c;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    long long half = den / 2;
    long long q = num >= 0 ? (num + half) / den : -((-num + half) / den);
    return static_cast<int>(q);
}
