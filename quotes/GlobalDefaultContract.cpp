/*
 * A function-local static: made on the first call, then the same record for every caller.
 */
#include "quotes/GlobalDefaultContract.h"

DC_Contract& GlobalDefaultContract()
{
    static DC_Contract record;
    return record;
}
