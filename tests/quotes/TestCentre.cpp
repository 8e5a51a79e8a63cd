// The centre of the quote tests: GetTickvault hands out whatever fake the
// running test set.
#include "tests/common/StubTickvault.h"

ITickvault*& CurrentTestCentre()
{
    static ITickvault* centre = nullptr;
    return centre;
}

extern "C" ITickvault* GetTickvault()
{
    static StubTickvault refusing;
    ITickvault* centre = CurrentTestCentre();
    return centre ? centre : &refusing;
}
