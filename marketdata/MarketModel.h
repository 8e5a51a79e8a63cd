// The centre's model of the markets: exchanges, their breeds with sessions and
// fees, the contract months of each breed, the breed index and name table,
// and the blocks "HOT" (main contracts) and "MI" (continuous contracts).
// Loaded by the initialisation thread and read by every deliverable. One lock
// guards it, so that a main-contract reload during market replay can rewrite
// block "HOT" while windows read it; records handed out are copies whose breed
// pointers stay valid until Clear.
#pragma once

#include <map>
#include <vector>
#include <memory>
#include <string>

#include "include/DC_Records.h"
#include "marketdata/MarketObjects.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"

namespace Json {
class Value;
}

class CMarketModel {
public:
    CMarketModel() = default;
    CMarketModel(const CMarketModel&) = delete;
    CMarketModel& operator=(const CMarketModel&) = delete;

    // The web service's breed list; false when it does not parse, its "status"
    // is absent or false, or it has no exchange array.
    bool LoadBreeds(const CString& json);
    // The quote server's contract list; false when it does not parse.
    bool LoadContracts(const CString& json);
    // Rebuilds block "HOT" from a main-contract list; malformed text leaves it empty.
    // With the list's date (yyyymmdd, a market replay's), a main contract that
    // today's contracts no longer hold is made for that date's month.
    void LoadMainContracts(const CString& json, int date = 0);
    // Releases every exchange with its breeds and contracts and empties the
    // breed index, the name table and the blocks, so that nothing keeps
    // pointing at a released record.
    void Clear();
    void AddToBlock(const CString& block, DC_Contract* contract);

    bool HasExchanges() const;
    bool IsBlockEmpty(const char* block) const;

    int GetExchanges(DC_Exchange* out, int max) const;
    int GetBreeds(DC_Breed* out, int max, const char* exchangeCode) const;
    int GetBlockContracts(DC_Contract* out, int max, const char* blockName) const;
    bool FindContract(DC_Contract* out, const char* key) const;
    int GetContracts(DC_Contract* out, int max, const char* exchangeCode, const char* breedCode) const;
    bool MakeContract(const char* breedCode, const char* month, DC_Contract* out) const;
    std::string GetBreedName(const std::string& breedCode) const;

private:
    using Block = std::map<std::string, DC_Contract*>;

    void LoadExchange(const Json::Value& element);
    void LoadBreed(CExchangeObject& exchange, const Json::Value& element);
    void LoadBreedContracts(CExchangeObject& exchange, CBreedObject& breed, const Json::Value& months);
    void StoreContract(CBreedObject& breed, std::unique_ptr<DC_Contract> contract);
    void ForgetContract(const DC_Contract* contract);
    void ForgetExchange(CExchangeObject& exchange);
    CBreedObject* FindBreed(const char* exchangeCode, const char* breedCode) const;
    DC_Contract* MakePastMainContract(const CBreedObject& breed, const std::string& series, const std::string& mi,
                                      int date);

    mutable CRITICAL_SECTION m_lock;
    std::map<std::string, std::unique_ptr<CExchangeObject>> m_exchanges;
    std::map<std::string, CBreedObject*> m_breedIndex;  // over all exchanges; the later exchange wins
    std::map<std::string, std::string> m_breedNames;
    std::map<std::string, Block> m_blocks;
    // Main contracts of past dates that today's list no longer holds; kept
    // until Clear, since blocks point at them.
    std::vector<std::unique_ptr<DC_Contract>> m_pastContracts;
};
