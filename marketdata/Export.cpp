// The library's one entry point.
#include "include/ITickvault.h"
#include "marketdata/Tickvault.h"

extern "C" WQ_EXPORT ITickvault* GetTickvault()
{
    return &CTickvault::Instance();
}
