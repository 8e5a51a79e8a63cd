// The favourites file ("\config\userblock.dat") in any state: read by a fresh
// store; a change saves the store, and what was read comes back from the
// saved file in the same order.
#include <cstdint>
#include <cstring>

#include "common/ContractKey.h"
#include "platform/base/FileSystem.h"
#include "quotes/UserBlockStore.h"
#include "tests/common/StubTickvault.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Knows every key of the form "exchange breed month".
class KeyCentre : public StubTickvault {
public:
    bool FindContract(DC_Contract* out, const char* key) override
    {
        const std::size_t n = std::strlen(key);
        if (n == 0 || n >= sizeof out->Key || std::strchr(key, ' ') == nullptr)
            return false;
        *out = DC_Contract();
        out->Breed = &m_breed;
        std::memcpy(out->Key, key, n + 1);
        return true;
    }

private:
    DC_Exchange m_exchange;
    DC_Breed m_breed{&m_exchange};
};

std::vector<std::string> Keys(UserBlockStore& store, const char* block)
{
    std::vector<DC_Contract> contracts;
    store.GetContracts(block, contracts);
    std::vector<std::string> keys;
    for (DC_Contract& c : contracts)
        keys.push_back(GetContractKey(c));
    return keys;
}

}  // namespace

extern "C" ITickvault* GetTickvault()
{
    static KeyCentre centre;
    return &centre;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzinput::ProgramDir();
    fuzzinput::WriteFile(NativePath(UserBlockStore::FilePath().GetString()), data, size);
    UserBlockStore store;
    const std::vector<std::string> before = Keys(store, USER_BLOCK_NAME);
    const std::vector<std::string> order = store.CommodityOrder();

    DC_Contract added;
    GetTickvault()->FindContract(&added, "FUZZ ADD 0000");
    store.AddContract(added, "FUZZ");
    UserBlockStore reread;
    if (Keys(reread, USER_BLOCK_NAME) != before || reread.CommodityOrder() != order ||
        Keys(reread, "FUZZ").empty())
        __builtin_trap();
    return 0;
}
