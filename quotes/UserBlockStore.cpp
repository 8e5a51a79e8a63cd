/*
 * Keeps named lists of contracts in memory, read lazily from one binary file on first use and
 * rewritten whole after each change. Contracts are stored as key text and resolved back through
 * the market-data centre when read, so keys it cannot find drop out. Each mutator calls Load,
 * edits the map, then SaveAndNotify writes the file and passes the block's name to every
 * registered listener. SetCommodityOrder saves without notifying anyone.
 */
#include "quotes/UserBlockStore.h"

#include <algorithm>
#include <cstring>

#include "common/ContractKey.h"
#include "common/DamagedFile.h"
#include "common/Paths.h"
#include "include/ITickvault.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"

namespace {

// Version 2 appends the commodity-order list after the blocks; Load reads that list only when the
// stored version is above 1.
constexpr int kFileVersion = 2;

// Keys are compared as the stored key text; a record whose key was not built
// yet gets it built from its breed.
std::string KeyOf(const DC_Contract& contract)
{
    // GetContractKey is given a copy, so the caller's record is left as it was.
    DC_Contract copy = contract;
    return GetContractKey(copy);
}

// The block being read: a damaged file keeps what was read before the damage.
void ReadBlocks(CArchive& ar, int blockCount, std::map<std::string, std::vector<DC_Contract>>& blocks)
{
    ITickvault* centre = GetTickvault();
    // A block is a name, a count, then that many key strings; both loops stop at the first archive
    // failure.
    for (int b = 0; b < blockCount && !ar.IsFailed(); ++b) {
        CString name;
        int contractCount = 0;
        ar >> name >> contractCount;
        for (int c = 0; c < contractCount && !ar.IsFailed(); ++c) {
            CString key;
            ar >> key;
            DC_Contract contract;
            // A key the centre cannot find is skipped, so the next Save writes the block without
            // it.
            if (ar.IsFailed() || !centre->FindContract(&contract, key))
                continue;
            // Two stored blocks with the same name end up as one list, the second appended to the
            // first.
            blocks[name.ToStdString()].push_back(contract);
        }
    }
}

}  // namespace

UserBlockStore& UserBlockStore::Instance()
{
    static UserBlockStore store;
    return store;
}

CString UserBlockStore::FilePath()
{
    return GetModuleDir() + "\\config\\userblock.dat";
}

int UserBlockStore::IndexOf(const std::vector<DC_Contract>& list, const DC_Contract& contract)
{
    // Compares key text, so two records for the same contract match; the first matching index
    // wins, or -1 when none does.
    const std::string key = KeyOf(contract);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (KeyOf(list[i]) == key)
            return static_cast<int>(i);
    return -1;
}

void UserBlockStore::Load()
{
    if (m_loaded)
        return;
    // Set before the file is opened, so a missing or unreadable file is not tried again and the
    // store starts empty until the first Save creates it.
    m_loaded = true;
    CFile file;
    if (!file.Open(FilePath(), CFile::modeRead | CFile::typeBinary))
        return;
    CArchive ar(&file, CArchive::load);
    int version = 0;
    int blockCount = 0;
    ar >> version >> blockCount;
    ReadBlocks(ar, blockCount, m_blocks);
    if (version > 1 && !ar.IsFailed()) {
        int codeCount = 0;
        ar >> codeCount;
        for (int i = 0; i < codeCount && !ar.IsFailed(); ++i) {
            CString code;
            ar >> code;
            if (!ar.IsFailed())
                m_commodityOrder.push_back(code.ToStdString());
        }
    }
    // The next change rewrites the file from what could be read.
    if (ar.IsFailed())
        KeepDamagedFile(FilePath());
}

void UserBlockStore::Save()
{
    CreateDirectoryPath(GetModuleDir() + "\\config");
    CFile file;
    if (!file.Open(FilePath(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return;
    CArchive ar(&file, CArchive::store);
    // Layout mirrors Load: version, block count, then each block's name, count and keys; the order
    // list follows.
    ar << kFileVersion << static_cast<int>(m_blocks.size());
    for (const auto& [name, contracts] : m_blocks) {
        ar << CString(name) << static_cast<int>(contracts.size());
        for (const DC_Contract& contract : contracts)
            ar << CString(KeyOf(contract));
    }
    ar << static_cast<int>(m_commodityOrder.size());
    for (const std::string& code : m_commodityOrder)
        ar << CString(code);
    // Close flushes the archive's buffer into the file before the file object goes out of scope.
    ar.Close();
}

void UserBlockStore::SaveAndNotify(const std::string& block)
{
    Save();
    // A listener may leave the set while it is told; the copy stays valid.
    const std::set<IBlockNotify*> listeners = m_listeners;
    // The membership check skips a listener that an earlier one removed during this loop.
    for (IBlockNotify* listener : listeners)
        if (m_listeners.count(listener))
            listener->OnBlockChanged(CString(block));
}

void UserBlockStore::AddContract(const DC_Contract& contract, std::string block)
{
    Load();
    std::vector<DC_Contract>& list = m_blocks[block];
    // Adding a contract already present changes nothing and neither saves nor notifies; operator[]
    // may still have created the empty block in memory.
    if (IndexOf(list, contract) >= 0)
        return;
    list.push_back(contract);
    SaveAndNotify(block);
}

void UserBlockStore::RemoveContract(const DC_Contract& contract, std::string block)
{
    Load();
    auto it = m_blocks.find(block);
    // An unknown block or absent contract ends here without a save or notification.
    if (it == m_blocks.end())
        return;
    const int index = IndexOf(it->second, contract);
    if (index < 0)
        return;
    it->second.erase(it->second.begin() + index);
    SaveAndNotify(block);
}

bool UserBlockStore::Contains(const DC_Contract& contract, std::string block)
{
    Load();
    auto it = m_blocks.find(block);
    return it != m_blocks.end() && IndexOf(it->second, contract) >= 0;
}

void UserBlockStore::GetContracts(std::string block, std::vector<DC_Contract>& out)
{
    Load();
    auto it = m_blocks.find(block);
    if (it != m_blocks.end())
        out.insert(out.end(), it->second.begin(), it->second.end());
}

void UserBlockStore::SetContracts(const std::vector<DC_Contract>& list, std::string block)
{
    Load();
    // Replaces the block as given, duplicates included.
    m_blocks[block] = list;
    SaveAndNotify(block);
}

void UserBlockStore::SetCommodityOrder(const std::vector<DC_Contract>& list)
{
    Load();
    m_commodityOrder.clear();
    for (const DC_Contract& contract : list) {
        // Records without a breed contribute no code.
        if (!contract.Breed)
            continue;
        const std::string code = contract.Breed->Code;
        // Breeds A, B, A give the order A, B.
        if (std::find(m_commodityOrder.begin(), m_commodityOrder.end(), code) == m_commodityOrder.end())
            m_commodityOrder.push_back(code);
    }
    // Saved only: no listener hears about an order change.
    Save();
}

std::vector<std::string> UserBlockStore::CommodityOrder()
{
    Load();
    return m_commodityOrder;
}

void UserBlockStore::AddListener(IBlockNotify* listener)
{
    // The set ignores a second registration of the same pointer.
    m_listeners.insert(listener);
}

void UserBlockStore::RemoveListener(IBlockNotify* listener)
{
    m_listeners.erase(listener);
}
