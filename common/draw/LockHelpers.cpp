/*
 * Wrappers that skip a null argument; the holder's destructor leaves its section through the
 * second one.
 */
#include "common/draw/LockHelpers.h"

void DeleteCriticalSectionThunk(CRITICAL_SECTION* section)
{
    if (section)
        DeleteCriticalSection(section);
}

void LeaveCriticalSectionThunk(CLockHolder* holder)
{
    if (holder && holder->Section())
        LeaveCriticalSection(holder->Section());
}
