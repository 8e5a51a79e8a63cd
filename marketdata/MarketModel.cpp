/*
 * Builds and serves the market model from JSON replies: LoadBreeds creates exchanges and their
 * breeds, LoadContracts then fills each known breed with its contract months plus a continuous
 * "MI" contract, and LoadMainContracts ranks contracts to fill block "HOT". Exchanges own their
 * breeds and breeds own their contracts through unique_ptr. The breed index, the blocks and the
 * past-contract list hold raw pointers into them, so every replacement first removes those
 * pointers through ForgetExchange or ForgetContract. Every public method takes m_lock, and the
 * private helpers run with it held. The Get methods hand out copies of the records and return
 * counts when given no output array.
 */
#include "marketdata/MarketModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <json/json.h>

#include "common/ContractKey.h"
#include "common/StringSplit.h"
#include "marketdata/SeriesCode.h"
#include "marketdata/WebReply.h"

namespace {

// Short display names that replace the service's names of these breeds.
const std::map<std::string, std::string>& ShortNames()
{
    // Keyed by breed code; LoadBreed takes the mapped text in place of the reply's "name", so
    // breeds listed here keep a fixed display name.
    static const std::map<std::string, std::string> names = {
        {"IF", "IF"},   {"IH", "IH"},   {"IC", "IC"},   {"TF", "五债"}, {"T", "十债"},  {"CS", "淀粉"}, {"I", "铁矿"},
        {"PP", "丙烯"}, {"ZC", "动煤"}, {"MA", "甲醇"}, {"SN", "沪锡"}, {"FB", "纤板"}, {"BB", "胶板"},
    };
    return names;
}

// Copies GBK text into a fixed field, cutting before a double-byte character
// that would not fit whole.
void CopyText(char* field, std::size_t size, const std::string& text)
{
    // Walks the text by character: a byte of 0x81 or above starts a two-byte character when a
    // second byte follows. With size 4 at most 3 bytes fit, so a one-byte letter followed by a
    // two-byte character gives length 1, then 3, and no half character is copied. size must be at
    // least 1, since size - 1 is the room left beside the terminator.
    std::size_t length = 0;
    while (length < text.size()) {
        std::size_t step = static_cast<unsigned char>(text[length]) >= 0x81 && length + 1 < text.size() ? 2 : 1;
        if (length + step > size - 1)
            break;
        length += step;
    }
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// A contract's key "exchange breed month" must fit its 19 characters, and so
// must its trading code; longer texts are refused rather than cut.
bool FitsContractFields(const char* exchange, const char* breed, const std::string& month)
{
    // The key needs two separators and a terminator, hence the + 2 and the strict comparison. Code
    // is written by snprintf with one byte held back, hence its sizeof - 1. An empty month is
    // refused.
    std::size_t e = std::strlen(exchange), b = std::strlen(breed), m = month.size();
    return m > 0 && m < sizeof(DC_Contract::Month) && e + b + m + 2 < sizeof(DC_Contract::Key) &&
           b + m + 1 < sizeof(DC_Contract::Code) - 1;
}

// Months added after the listed ones for breeds whose later months the list
// leaves out: every second month after the largest, at most five, up to the
// month of the smallest listed month.
void ExtendMonths(const std::string& breed, std::vector<std::string>& months)
{
    if (months.empty())
        return;
    int largest = 0;
    int smallest = 1000;
    for (const std::string& m : months) {
        int value = std::atoi(m.c_str());
        largest = std::max(largest, value);
        smallest = std::min(smallest, value);
    }
    // For months 2405, 2407 and 2409, year is 24, stop is 5 and m starts at 11. The loop adds
    // 2411, then 2501 (m 13) and 2503 (m 15), and stops at m 17 because month 5 equals stop.
    const int year = largest / 100;
    const int stop = smallest % 100;
    int m = largest % 100 + 2;
    for (int i = 0; i < 5; ++i, m += 2) {
        int candidateYear = m > 12 ? year + 1 : year;
        int candidateMonth = m > 12 ? m - 12 : m;
        if (candidateMonth == stop)
            break;
        char text[16];
        std::snprintf(text, sizeof(text), "%d%02d", candidateYear, candidateMonth);
        std::string month = text;
        // For SR a four-digit result loses its first digit, so 2411 becomes 411; a three-digit
        // result, such as 411 from a largest month of 409, stays as it is.
        if (breed == "SR" && month.size() > 3)
            month.erase(0, 1);
        months.push_back(month);
    }
}

// The last two characters of the month text, as "09" from "2409"; shorter text is returned whole.
std::string LastTwo(const char* month)
{
    std::string text = month;
    return text.size() > 2 ? text.substr(text.size() - 2) : text;
}

// The "mi" member as two-digit text, whether it came as text or as a number.
std::string MonthOfYear(const Json::Value& mi)
{
    // Text is returned as given; a number such as 9 becomes "09", so that it compares with LastTwo
    // of a contract month.
    if (!mi.isNumeric())
        return JsonText(mi);
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", JsonInt(mi));
    return text;
}

// Sort rank of a contract's exchange: SHFE, then DCE, then ZCE, then any other exchange or a
// contract without breed or exchange.
int ExchangeRank(const DC_Contract* contract)
{
    const char* code = contract->Breed && contract->Breed->Exchange ? contract->Breed->Exchange->Code : "";
    if (std::strcmp(code, "SHFE") == 0)
        return 0;
    if (std::strcmp(code, "DCE") == 0)
        return 1;
    if (std::strcmp(code, "ZCE") == 0)
        return 2;
    return 3;
}

}  // namespace

// Parses before taking the lock, so a malformed reply returns without touching the model. Each
// array element is one exchange, loaded in turn; an exchange code met again replaces the earlier
// one.
bool CMarketModel::LoadBreeds(const CString& json)
{
    Json::Value root;
    if (!ParseJsonReply(json, root) || !HasTrueStatus(root))
        return false;
    const Json::Value& data = JsonMember(root, "data");
    if (!data.isArray())
        return false;
    CScopeLock lock(m_lock);
    for (const Json::Value& element : data)
        LoadExchange(element);
    return true;
}

void CMarketModel::LoadExchange(const Json::Value& element)
{
    std::string code = JsonText(JsonMember(element, "code"));
    // An empty code, or one too long for DC_Exchange::Code, skips the whole exchange with its
    // breeds.
    if (code.empty() || code.size() >= sizeof(DC_Exchange::Code))
        return;
    auto exchange = std::make_unique<CExchangeObject>();
    CopyText(exchange->Code, sizeof(exchange->Code), code);
    CopyText(exchange->Name, sizeof(exchange->Name), JsonText(JsonMember(element, "name")));
    // The old exchange's pointers in the blocks and the breed index are removed before the
    // assignment below destroys it.
    auto old = m_exchanges.find(code);
    if (old != m_exchanges.end())
        ForgetExchange(*old->second);
    CExchangeObject& stored = *(m_exchanges[code] = std::move(exchange));

    const Json::Value& breeds = JsonMember(element, "breedlist");
    if (!breeds.isArray())
        return;
    for (const Json::Value& breed : breeds)
        LoadBreed(stored, breed);
}

void CMarketModel::LoadBreed(CExchangeObject& exchange, const Json::Value& element)
{
    std::string code = JsonText(JsonMember(element, "code"));
    // Within one exchange the first breed of a code wins, and later duplicates are ignored.
    if (code.empty() || code.size() >= sizeof(DC_Breed::Code) || exchange.Breeds.count(code))
        return;
    auto breed = std::make_unique<CBreedObject>();
    breed->Exchange = &exchange;
    CopyText(breed->Code, sizeof(breed->Code), code);
    auto shortName = ShortNames().find(code);
    std::string name = shortName != ShortNames().end() ? shortName->second : JsonText(JsonMember(element, "name"));
    CopyText(breed->Name, sizeof(breed->Name), name);
    breed->FeeRemark = JsonText(JsonMember(element, "sxfremark"));
    // Only the first character of "type" is kept; an empty text gives '\0'.
    breed->Type = JsonText(JsonMember(element, "type")).c_str()[0];
    breed->Unit = JsonInt(JsonMember(element, "unit"));
    breed->Tick = JsonNumber(JsonMember(element, "tick"));
    breed->Decimals = JsonInt(JsonMember(element, "pect"));
    breed->Denominator = JsonNumber(JsonMember(element, "deno"));
    breed->FeeType = JsonInt(JsonMember(element, "poundagetype"));
    breed->Fee = JsonNumber(JsonMember(element, "poundage"));
    breed->MarginRate = JsonNumber(JsonMember(element, "marginlevel"));

    const Json::Value& segments = JsonMember(element, "TimeSegment");
    if (segments.isArray()) {
        for (const Json::Value& s : segments) {
            // A segment must be an object with at least five members, although only four are read.
            if (!s.isObject() || s.size() < 5)
                continue;
            DC_TimeSegment segment;
            segment.From = JsonInt(JsonMember(s, "from"));
            segment.To = JsonInt(JsonMember(s, "to"));
            segment.Flag1 = JsonText(JsonMember(s, "flag1")).c_str()[0];
            segment.Flag2 = JsonText(JsonMember(s, "flag2")).c_str()[0];
            breed->Sessions.push_back(segment);
        }
    }
    // The index and the name table are keyed by breed code alone, so a breed of the same code at a
    // later exchange takes these entries over.
    m_breedIndex[code] = breed.get();
    m_breedNames[code] = breed->Name;
    exchange.Breeds[code] = std::move(breed);
}

bool CMarketModel::LoadContracts(const CString& json)
{
    Json::Value root;
    if (!ParseJsonReply(json, root))
        return false;
    const Json::Value& exchanges = JsonMember(root, "exchange");
    // A reply without an "exchange" array counts as loaded with nothing to add.
    if (!exchanges.isArray())
        return true;
    CScopeLock lock(m_lock);
    for (const Json::Value& e : exchanges) {
        auto exchange = m_exchanges.find(JsonText(JsonMember(e, "code")));
        const Json::Value& breeds = JsonMember(e, "cmdt");
        // Exchanges and breeds that LoadBreeds did not create are skipped, so LoadBreeds must run
        // first.
        if (exchange == m_exchanges.end() || !breeds.isArray())
            continue;
        for (const Json::Value& b : breeds) {
            auto breed = exchange->second->Breeds.find(JsonText(JsonMember(b, "code")));
            if (breed != exchange->second->Breeds.end())
                LoadBreedContracts(*exchange->second, *breed->second, JsonMember(b, "contract"));
        }
    }
    return true;
}

void CMarketModel::LoadBreedContracts(CExchangeObject& exchange, CBreedObject& breed, const Json::Value& list)
{
    std::vector<std::string> months;
    if (list.isArray()) {
        for (const Json::Value& m : list) {
            std::string month = JsonText(m);
            if (FitsContractFields(exchange.Code, breed.Code, month))
                months.push_back(month);  // an over-long month is refused, not cut
        }
    }
    const std::string code = breed.Code;
    // Only SR and A get months beyond the listed ones.
    if (code == "SR" || code == "A")
        ExtendMonths(code, months);

    for (const std::string& month : months) {
        // Months added by ExtendMonths were not checked above, so each one is checked here.
        if (!FitsContractFields(exchange.Code, breed.Code, month))
            continue;
        auto contract = std::make_unique<DC_Contract>();
        contract->Breed = &breed;
        CopyText(contract->Name, sizeof(contract->Name), std::string(breed.Name) + month);
        CopyText(contract->Month, sizeof(contract->Month), month);
        std::snprintf(contract->FullName, sizeof(contract->FullName), "%s %s %s", exchange.Code, breed.Code,
                      month.c_str());
        std::snprintf(contract->Code, sizeof(contract->Code) - 1, "%s%s", breed.Code, month.c_str());
        // A listed month named "MI" is marked unlisted, like the continuous contract.
        contract->Listed = month == "MI" ? 'N' : 'Y';
        GetContractKey(*contract);
        CopyText(contract->SeriesCode, sizeof(contract->SeriesCode), MakeSeriesCode(breed.Code, contract->Month).ToStdString());
        // Replaces any contract already stored under the same month text.
        StoreContract(breed, std::move(contract));
    }

    // The continuous contract is stored under "MI" after the listed months, so it replaces a
    // listed "MI", and it is also put in block "MI".
    if (!FitsContractFields(exchange.Code, breed.Code, "MI"))
        return;
    auto continuous = std::make_unique<DC_Contract>();
    continuous->Breed = &breed;
    CopyText(continuous->Name, sizeof(continuous->Name), std::string(breed.Name) + "主连");
    CopyText(continuous->Month, sizeof(continuous->Month), "MI");
    std::snprintf(continuous->FullName, sizeof(continuous->FullName), "%s %s MI", exchange.Code, breed.Code);
    std::snprintf(continuous->Code, sizeof(continuous->Code) - 1, "%sMI", breed.Code);
    continuous->Listed = 'N';
    CopyText(continuous->SeriesCode, sizeof(continuous->SeriesCode), "MI");
    GetContractKey(*continuous);
    // The raw pointer is taken before the move, since StoreContract takes ownership.
    DC_Contract* stored = continuous.get();
    StoreContract(breed, std::move(continuous));
    AddToBlock("MI", stored);
}

void CMarketModel::StoreContract(CBreedObject& breed, std::unique_ptr<DC_Contract> contract)
{
    std::unique_ptr<DC_Contract>& slot = breed.Contracts[contract->Month];
    if (slot)
        ForgetContract(slot.get());  // a repeated month replaces the record; no block may keep the old one
    slot = std::move(contract);
}

// The contract month of a past date's main contract: the first month from the
// date's month on whose last two digits are mi and whose series code is series,
// written as the breed writes its months (three digits at some exchanges).
DC_Contract* CMarketModel::MakePastMainContract(const CBreedObject& breed, const std::string& series,
                                                const std::string& mi, int date)
{
    // Digit count of the breed's months, read from its first month other than "MI". "MI" sorts
    // after digit months, so a breed with any digit month gives that month's size; otherwise 4
    // stays.
    std::size_t digits = 4;
    for (const auto& [month, contract] : breed.Contracts) {
        if (month != "MI") {
            digits = month.size();
            break;
        }
    }
    const int wanted = std::atoi(mi.c_str());
    if (wanted < 1 || wanted > 12 || date <= 0)
        return nullptr;
    // Tries the date's year and the three after it. For date 20230815 and mi "03", 2023 is skipped
    // because 202303 is before 202308, and 2024 gives "2403", or "403" for three-digit months.
    for (int year = date / 10000; year <= date / 10000 + 3; ++year) {
        if (year * 100 + wanted < date / 100)
            continue;
        char text[8];
        if (digits == 3)
            std::snprintf(text, sizeof(text), "%d%02d", year % 10, wanted);
        else
            std::snprintf(text, sizeof(text), "%02d%02d", year % 100, wanted);
        // Only a month whose series code matches the entry's series is made.
        if (series != MakeSeriesCode(breed.Code, text).GetString())
            continue;
        auto made = std::make_unique<DC_Contract>();
        if (!MakeContract(breed.Code, text, made.get())) {
            // No contract of today carries that year's series code: another
            // month of the breed lends its record, and the series code is set.
            const char* exchange = breed.Exchange ? breed.Exchange->Code : "";
            // The lender is the breed's first contract by month text; nothing is made when the
            // breed has no contracts or the month would not fit.
            auto lender = breed.Contracts.begin();
            if (lender == breed.Contracts.end() || !FitsContractFields(exchange, breed.Code, text))
                return nullptr;
            *made = *lender->second;
            CopyText(made->Month, sizeof(made->Month), text);
            std::snprintf(made->Code, sizeof(made->Code) - 1, "%s %s", breed.Code, text);
            std::snprintf(made->FullName, sizeof(made->FullName), "%s %s %s", exchange, breed.Code, text);
            std::snprintf(made->Key, sizeof(made->Key), "%s %s %s", exchange, breed.Code, text);
            CopyText(made->Name, sizeof(made->Name), std::string(breed.Name) + text);
            CopyText(made->SeriesCode, sizeof(made->SeriesCode), series);
        }
        // Owned by m_pastContracts so that block "HOT" may point at it until Clear.
        m_pastContracts.push_back(std::move(made));
        return m_pastContracts.back().get();
    }
    return nullptr;
}

void CMarketModel::LoadMainContracts(const CString& json, int date)
{
    CScopeLock lock(m_lock);
    // HOT is emptied before parsing, so a malformed reply leaves it empty.
    auto hot = m_blocks.find("HOT");
    if (hot != m_blocks.end())
        hot->second.clear();
    Json::Value root;
    if (!ParseJsonReply(json, root))
        return;
    for (const auto& [exchangeCode, exchange] : m_exchanges) {
        for (const auto& [breedCode, breed] : exchange->Breeds) {
            std::map<int, DC_Contract*> ranked;
            for (const auto& [month, contract] : breed->Contracts) {
                // Entries are keyed "exchange_series". One counts for a contract only when its
                // "mi" equals the last two digits of the contract month, as "09" for 2409. ranked
                // orders candidates by "value", and among equal values the later contract stays.
                const Json::Value& entry = JsonMember(root, (exchangeCode + "_" + contract->SeriesCode).c_str());
                if (entry.isObject() && MonthOfYear(JsonMember(entry, "mi")) == LastTwo(contract->Month))
                    ranked[JsonInt(JsonMember(entry, "value"))] = contract.get();
            }
            if (ranked.empty() && date > 0) {
                // A past date's main contract that today's list no longer holds.
                const std::string prefix = exchangeCode + "_" + breedCode;
                for (const std::string& name : root.getMemberNames()) {
                    if (name.compare(0, prefix.size(), prefix) != 0)
                        continue;
                    const std::string series = name.substr(exchangeCode.size() + 1);
                    const Json::Value& entry = root[name];
                    if (series.size() > breedCode.size() + 1 || !entry.isObject())
                        continue;
                    if (DC_Contract* made =
                            MakePastMainContract(*breed, series, MonthOfYear(JsonMember(entry, "mi")), date))
                        ranked[JsonInt(JsonMember(entry, "value"))] = made;
                }
            }
            // The candidate with the highest value becomes the breed's main contract.
            if (!ranked.empty())
                AddToBlock("HOT", ranked.rbegin()->second);
        }
    }
}

void CMarketModel::Clear()
{
    // Everything is emptied under one lock hold, so no reader sees a block still pointing at a
    // released exchange.
    CScopeLock lock(m_lock);
    m_blocks.clear();
    m_pastContracts.clear();
    m_breedIndex.clear();
    m_breedNames.clear();
    m_exchanges.clear();
}

void CMarketModel::AddToBlock(const CString& block, DC_Contract* contract)
{
    // A null contract is ignored. The lock is taken again even when the caller holds it, as
    // LoadBreedContracts does; a CRITICAL_SECTION lets the owning thread re-enter. A contract
    // whose key is already in the block replaces the old entry.
    if (!contract)
        return;
    CScopeLock lock(m_lock);
    m_blocks[block.ToStdString()][GetContractKey(*contract)] = contract;
}

void CMarketModel::ForgetContract(const DC_Contract* contract)
{
    // Scans every block, since one contract may sit in several. erase returns the next iterator,
    // so no entry is skipped. The caller holds the lock.
    for (auto& [name, block] : m_blocks) {
        for (auto it = block.begin(); it != block.end();)
            it = it->second == contract ? block.erase(it) : std::next(it);
    }
}

void CMarketModel::ForgetExchange(CExchangeObject& exchange)
{
    // Only index entries that point at this exchange's breeds are removed, so a same-code breed of
    // another exchange stays indexed.
    for (auto& [code, breed] : exchange.Breeds) {
        auto indexed = m_breedIndex.find(code);
        if (indexed != m_breedIndex.end() && indexed->second == breed.get())
            m_breedIndex.erase(indexed);
        for (auto& [month, contract] : breed->Contracts)
            ForgetContract(contract.get());
    }
}

bool CMarketModel::HasExchanges() const
{
    CScopeLock lock(m_lock);
    return !m_exchanges.empty();
}

bool CMarketModel::IsBlockEmpty(const char* block) const
{
    CScopeLock lock(m_lock);
    auto it = m_blocks.find(block ? block : "");
    return it == m_blocks.end() || it->second.empty();
}

int CMarketModel::GetExchanges(DC_Exchange* out, int max) const
{
    CScopeLock lock(m_lock);
    // A null array or a max below 1 asks for the count. Otherwise at most max records are copied,
    // each only its DC_Exchange part.
    if (!out || max <= 0)
        return static_cast<int>(m_exchanges.size());
    int count = 0;
    for (auto it = m_exchanges.begin(); it != m_exchanges.end() && count < max; ++it)
        out[count++] = static_cast<const DC_Exchange&>(*it->second);
    return count;
}

int CMarketModel::GetBreeds(DC_Breed* out, int max, const char* exchangeCode) const
{
    // A null or unknown exchange gives 0; a null array or a max below 1 gives the exchange's breed
    // count.
    if (!exchangeCode)
        return 0;
    CScopeLock lock(m_lock);
    auto exchange = m_exchanges.find(exchangeCode);
    if (exchange == m_exchanges.end())
        return 0;
    const auto& breeds = exchange->second->Breeds;
    if (!out || max < 1)
        return static_cast<int>(breeds.size());
    int count = 0;
    for (auto it = breeds.begin(); it != breeds.end() && count < max; ++it)
        out[count++] = static_cast<const DC_Breed&>(*it->second);
    return count;
}

int CMarketModel::GetBlockContracts(DC_Contract* out, int max, const char* blockName) const
{
    CScopeLock lock(m_lock);
    std::vector<const DC_Contract*> contracts;
    auto block = m_blocks.find(blockName ? blockName : "");
    if (block != m_blocks.end()) {
        for (const auto& [key, contract] : block->second)
            contracts.push_back(contract);
    }
    // The stable sort keeps block key order within each exchange rank.
    std::stable_sort(contracts.begin(), contracts.end(),
                     [](const DC_Contract* a, const DC_Contract* b) { return ExchangeRank(a) < ExchangeRank(b); });
    const int total = static_cast<int>(contracts.size());
    if (!out)
        return total;
    // A negative max copies nothing.
    const int count = std::max(0, std::min(total, max));
    for (int i = 0; i < count; ++i)
        out[i] = *contracts[i];
    return count;
}

bool CMarketModel::FindContract(DC_Contract* out, const char* key) const
{
    if (!key || !out)
        return false;
    CStringArray pieces;
    SplitString(CString(key), pieces, ' ', false);
    // The key must split into exactly three space-separated pieces: exchange, breed and month.
    if (pieces.GetSize() != 3)
        return false;
    CScopeLock lock(m_lock);
    const CBreedObject* breed = FindBreed(pieces[0], pieces[1]);
    if (!breed)
        return false;
    auto contract = breed->Contracts.find(pieces[2].ToStdString());
    if (contract == breed->Contracts.end())
        return false;
    *out = *contract->second;
    return true;
}

int CMarketModel::GetContracts(DC_Contract* out, int max, const char* exchangeCode, const char* breedCode) const
{
    if (!exchangeCode)
        return 0;
    CScopeLock lock(m_lock);
    auto exchange = m_exchanges.find(exchangeCode);
    if (exchange == m_exchanges.end())
        return 0;

    std::vector<const DC_Contract*> contracts;
    // With a breed code, the continuous contract comes first and the digit months follow in order.
    // Without one, every contract of every breed of the exchange is taken in map order.
    if (breedCode && *breedCode) {
        const CBreedObject* breed = FindBreed(exchangeCode, breedCode);
        if (!breed)
            return 0;
        if (!out || max <= 0)
            return static_cast<int>(breed->Contracts.size());
        auto continuous = breed->Contracts.find("MI");
        if (continuous != breed->Contracts.end())
            contracts.push_back(continuous->second.get());
        for (const auto& [month, contract] : breed->Contracts) {
            if (month != "MI")
                contracts.push_back(contract.get());
        }
    } else {
        for (const auto& [code, breed] : exchange->second->Breeds) {
            for (const auto& [month, contract] : breed->Contracts)
                contracts.push_back(contract.get());
        }
        // Without a breed code only a null array asks for the count; a max below 1 then copies
        // nothing.
        if (!out)
            return static_cast<int>(contracts.size());
    }
    const int count = std::max(0, std::min(static_cast<int>(contracts.size()), max));
    for (int i = 0; i < count; ++i)
        out[i] = *contracts[i];
    return count;
}

bool CMarketModel::MakeContract(const char* breedCode, const char* month, DC_Contract* out) const
{
    if (!breedCode || !month || !out)
        return false;
    const CString series = MakeSeriesCode(breedCode, month);
    CScopeLock lock(m_lock);
    // The breed is found through the index, so for a code held by several exchanges, the exchange
    // loaded last answers.
    auto breed = m_breedIndex.find(breedCode);
    if (breed == m_breedIndex.end())
        return false;
    const char* exchange = breed->second->Exchange ? breed->second->Exchange->Code : "";
    if (!FitsContractFields(exchange, breedCode, month))
        return false;
    // The record is copied from the first contract, by month text, that shares the month's series
    // code. Its month, code, full name, key and name are then rewritten for the requested month.
    // false when no contract shares it.
    for (const auto& [m, contract] : breed->second->Contracts) {
        if (series != contract->SeriesCode)
            continue;
        *out = *contract;
        CopyText(out->Month, sizeof(out->Month), month);
        std::snprintf(out->Code, sizeof(out->Code) - 1, "%s %s", breedCode, month);
        std::snprintf(out->FullName, sizeof(out->FullName), "%s %s %s", exchange, breedCode, month);
        std::snprintf(out->Key, sizeof(out->Key), "%s %s %s", exchange, breedCode, month);
        CopyText(out->Name, sizeof(out->Name), std::string(breed->second->Name) + month);
        return true;
    }
    return false;
}

std::string CMarketModel::GetBreedName(const std::string& breedCode) const
{
    CScopeLock lock(m_lock);
    auto it = m_breedNames.find(breedCode);
    // Empty text for an unknown breed.
    return it == m_breedNames.end() ? std::string() : it->second;
}

CBreedObject* CMarketModel::FindBreed(const char* exchangeCode, const char* breedCode) const
{
    // The caller holds the lock; null when either code is unknown.
    auto exchange = m_exchanges.find(exchangeCode);
    if (exchange == m_exchanges.end())
        return nullptr;
    auto breed = exchange->second->Breeds.find(breedCode);
    return breed == exchange->second->Breeds.end() ? nullptr : breed->second.get();
}
