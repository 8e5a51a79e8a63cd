// A small market for the quote tests: three exchanges, a few commodities and
// their contracts, answered the way the centre answers.
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "common/ContractKey.h"
#include "tests/common/StubTickvault.h"

// A fixed small market built in the constructor, which registers itself as the current test centre
// until destroyed. Queries answer from public containers that tests may edit.
class FakeMarket : public StubTickvault {
public:
    // Exchanges get indexes 0 SHFE, 1 DCE and 2 CFFEX in this order, and AddBreed refers to them
    // by those indexes. The last argument sets decimals: 2 for CU, 1 for IF and 0 for the rest.
    FakeMarket()
    {
        AddExchange("SHFE", "上海期货交易所");
        AddExchange("DCE", "大连商品交易所");
        AddExchange("CFFEX", "中国金融期货交易所");
        DC_Breed* cu = AddBreed(0, "CU", "沪铜", 2);
        DC_Breed* ag = AddBreed(0, "AG", "白银", 0);
        DC_Breed* m = AddBreed(1, "M", "豆粕", 0);
        DC_Breed* a = AddBreed(1, "A", "豆一", 0);
        DC_Breed* ma = AddBreed(1, "MA", "甲醇", 0);
        DC_Breed* iff = AddBreed(2, "IF", "IF指数", 1);
        AddContract(cu, "2501", "沪铜2501", "CU2501");
        AddContract(ag, "2502", "白银2502", "AG2502");
        AddContract(m, "2505", "豆粕2505", "M2505");
        AddContract(a, "MI", "豆一MI", "AMI");
        AddContract(a, "2505", "豆一2505", "A2505");
        AddContract(ma, "2509", "甲醇2509", "MA2509");
        AddContract(iff, "2503", "IF指数2503", "IF2503");
        CurrentTestCentre() = this;
    }
    ~FakeMarket() override { CurrentTestCentre() = nullptr; }

    // Falls back to the first contract, CU2501, when no code matches.
    const DC_Contract& Contract(const std::string& code) const
    {
        for (const DC_Contract& c : contracts)
            if (code == c.Code)
                return c;
        return contracts.front();
    }

    bool FindContract(DC_Contract* out, const char* key) override
    {
        for (const DC_Contract& c : contracts)
            if (std::strcmp(c.Key, key) == 0) {
                *out = c;
                return true;
            }
        return false;
    }
    // With a null out or a max of 0 or less, returns the total count. Otherwise it copies at most
    // max exchanges and returns how many it copied.
    int GetExchanges(DC_Exchange* out, int max) override
    {
        const int total = static_cast<int>(exchanges.size());
        if (!out || max <= 0)
            return total;
        int n = 0;
        for (; n < total && n < max; ++n)
            out[n] = exchanges[static_cast<std::size_t>(n)];
        return n;
    }
    // The exchange must match, and a null breed accepts every breed. With a null out, all matches
    // are counted and max is ignored. Otherwise copying stops at max. For example, "DCE" with "A"
    // gives 2: AMI and A2505.
    int GetContracts(DC_Contract* out, int max, const char* exchange, const char* breed) override
    {
        int n = 0;
        for (const DC_Contract& c : contracts) {
            if (std::strcmp(c.Breed->Exchange->Code, exchange) != 0)
                continue;
            if (breed && std::strcmp(c.Breed->Code, breed) != 0)
                continue;
            if (out) {
                if (n >= max)
                    break;
                out[n] = c;
            }
            ++n;
        }
        return n;
    }
    std::int64_t GetServerTime(bool) override { return serverTime; }
    // The "HOT" block (the main contracts); every other block is empty.
    int GetBlockContracts(DC_Contract* out, int max, const char* name) override
    {
        const int total = std::strcmp(name, "HOT") == 0 ? static_cast<int>(hot.size()) : 0;
        if (!out || max <= 0)
            return total;
        int n = 0;
        for (; n < max && n < total; ++n)
            out[n] = hot[static_cast<std::size_t>(n)];
        return n;
    }

    // Erases only the first contract with that code. An unknown code changes nothing.
    void RemoveContract(const std::string& code)
    {
        for (auto it = contracts.begin(); it != contracts.end(); ++it)
            if (code == it->Code) {
                contracts.erase(it);
                return;
            }
    }

    // The two exchanges the small market leaves out, so that all five are
    // known (in the order the quote server lists them, after the others).
    void AddRemainingExchanges()
    {
        AddExchange("ZCE", "郑州商品交易所");
        AddExchange("INE", "上海国际能源交易中心");
    }

    // Deques keep existing elements in place on push_back, so the Exchange and Breed pointers
    // stored in breeds and contracts stay valid when AddRemainingExchanges adds more.
    std::deque<DC_Exchange> exchanges;
    std::deque<DC_Breed> breeds;
    std::vector<DC_Contract> contracts;
    std::vector<DC_Contract> hot;
    std::int64_t serverTime = 0;

private:
    void AddExchange(const char* code, const char* name)
    {
        DC_Exchange e;
        std::strncpy(e.Code, code, sizeof e.Code - 1);
        std::strncpy(e.Name, name, sizeof e.Name - 1);
        exchanges.push_back(e);
    }
    DC_Breed* AddBreed(int exchange, const char* code, const char* name, int decimals)
    {
        DC_Breed b;
        b.Exchange = &exchanges[static_cast<std::size_t>(exchange)];
        std::strncpy(b.Code, code, sizeof b.Code - 1);
        std::strncpy(b.Name, name, sizeof b.Name - 1);
        b.Decimals = decimals;
        breeds.push_back(b);
        return &breeds.back();
    }
    void AddContract(const DC_Breed* breed, const char* month, const char* name, const char* code)
    {
        DC_Contract c;
        c.Breed = breed;
        std::strncpy(c.Month, month, sizeof c.Month - 1);
        std::strncpy(c.Name, name, sizeof c.Name - 1);
        std::strncpy(c.Code, code, sizeof c.Code - 1);
        // Each contract's series code is its breed code, for example M for M2505.
        std::strncpy(c.SeriesCode, breed->Code, sizeof c.SeriesCode - 1);
        // Runs on c before the copy is stored, so the stored contract carries what GetContractKey
        // writes. FindContract matches on Key.
        GetContractKey(c);
        contracts.push_back(c);
    }
};
