// The user's own contract lists ("blocks"), kept in "\config\userblock.dat".
// One block, "USER", holds the favourites; every change is saved at once and
// announced to the views that follow the block.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "include/DC_Records.h"
#include "platform/base/CString.h"

// Name of the favourites block.
inline constexpr const char* USER_BLOCK_NAME = "USER";

class IBlockNotify {
public:
    // The block changed and was saved.
    virtual void OnBlockChanged(CString blockName) = 0;

protected:
    ~IBlockNotify() = default;
};

// Used on the user-interface thread only; every operation loads the file first.
class UserBlockStore {
public:
    // The process-wide store.
    static UserBlockStore& Instance();

    UserBlockStore() = default;
    UserBlockStore(const UserBlockStore&) = delete;
    UserBlockStore& operator=(const UserBlockStore&) = delete;

    void AddContract(const DC_Contract& contract, std::string block);
    void RemoveContract(const DC_Contract& contract, std::string block);
    bool Contains(const DC_Contract& contract, std::string block);
    // Appends the block's contracts, in order; out is not cleared.
    void GetContracts(std::string block, std::vector<DC_Contract>& out);
    void SetContracts(const std::vector<DC_Contract>& list, std::string block);
    // The distinct breed codes of the list in order of first appearance.
    void SetCommodityOrder(const std::vector<DC_Contract>& list);
    std::vector<std::string> CommodityOrder();

    void AddListener(IBlockNotify* listener);
    void RemoveListener(IBlockNotify* listener);

    // Reads the file once per store; the centre resolves each stored key.
    void Load();
    // Writes the whole store; an unwritable file leaves the change in memory.
    void Save();

    static CString FilePath();

private:
    void SaveAndNotify(const std::string& block);
    static int IndexOf(const std::vector<DC_Contract>& list, const DC_Contract& contract);

    std::map<std::string, std::vector<DC_Contract>> m_blocks;
    std::vector<std::string> m_commodityOrder;
    bool m_loaded = false;
    std::set<IBlockNotify*> m_listeners;
};
