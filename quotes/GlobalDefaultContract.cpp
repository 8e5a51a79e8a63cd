#include "quotes/GlobalDefaultContract.h"

namespace {

DC_Contract& BuiltIn()
{
    static DC_Contract record;
    return record;
}

DC_Contract*& Storage()
{
    static DC_Contract* storage = &BuiltIn();
    return storage;
}

}  // namespace

DC_Contract& GlobalDefaultContract()
{
    return *Storage();
}

void SetGlobalDefaultContractStorage(DC_Contract* storage)
{
    Storage() = storage ? storage : &BuiltIn();
}
