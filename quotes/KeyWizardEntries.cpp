/*
 * Builds the wizard's flat list of entries and matches typed text against it. BuildItems lays down
 * the fixed indicators, periods and commands. It then appends one entry per contract of every
 * exchange the tick store reports, keyed by the contract's code and captioned with the pinyin
 * initials of its name. Matching upper-cases the text and keeps entries whose Key or Caption
 * starts with it, moving held-back continuous contracts to the end.
 */
#include "quotes/KeyWizardEntries.h"

#include <cstring>

#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "quotes/ContractDisplayName.h"
#include "quotes/Pinyin.h"

namespace {

// The size of the exchange buffer; exchanges beyond it are not listed.
constexpr int kMaxExchanges = 100;

struct IndicatorEntry {
    const char* Key;
    const char* Caption;
    const char* Display;
};

const IndicatorEntry kIndicators[] = {
    {"MA", "均线", "MA 均线 主图"},
    {"EMA", "指数平滑移动平均线", "EMA EXPMA 主图"},
    {"VOL", "成交量", "VOL 成交量 副图"},
    {"MACD", "", "MACD 指数平滑移动平均线 副图"},
    {"DMI", "", "DMI 趋向指标 副图"},
    {"DMA", "", "DMA 平均线差 副图"},
    {"WR", "", "WR 威廉指标 副图"},
    {"CR", "", "CR 能量指标 副图"},
    {"VR", "", "VR 容量比率 副图"},
    {"ASI", "", "ASI 振动升降指标 副图"},
    {"KDJ", "", "KDJ 随机指标 副图"},
    {"RSI", "", "RSI 相对强弱指标 副图"},
    {"CCI", "", "CCI 顺势指标 副图"},
    {"ROC", "", "ROC 变动速率 副图"},
    {"MTM", "", "MTM 动力指标 副图"},
    {"PSY", "", "PSY 心理线 副图"},
    {"ATR", "", "ATR 真实波幅 副图"},
};

struct PeriodEntry {
    const char* Key;
    const char* Display;
    int Kind;
    int Count;
};

const PeriodEntry kPeriods[] = {
    {"1", "1分钟线", 3, 1},   {"2", "3分钟线", 3, 3},   {"3", "5分钟线", 3, 5}, {"4", "15分钟线", 3, 15},
    {"5", "30分钟线", 3, 30}, {"6", "60分钟线", 3, 60}, {"7", "日线", 5, 1},    {"8", "周线", 6, 1},
    {"9", "月线", 7, 1},      {"10", "年线", 8, 1},
};

const char* const kCommands[][2] = {
    {"05", "05 图形切换"},
    {"06", "06 自选板块"},
    {".", ". 行情报价"},
    {"07", "07 盘口报价"},
};

CString Fixed(const char* text, std::size_t size)
{
    // The record's fields need not end in a terminator, so the length stops at the field's size.
    return CString(text, static_cast<int>(strnlen(text, size)));
}

// A continuous contract of a one-letter commodity (the "A" of "AMI") would
// crowd out the months that a single typed letter is meant to find.
bool IsHeldBack(const KeyWizardItem& item)
{
    if (item.Type != KEY_WIZARD_CONTRACT || !item.Contract.Breed)
        return false;
    return std::strlen(item.Contract.Breed->Code) == 1 && std::strcmp(item.Contract.Month, "MI") == 0;
}

KeyWizardItem ContractItem(DC_Contract contract, const DC_Exchange& exchange, std::int64_t serverTime)
{
    // The contract is a by-value copy, so refreshing its names leaves the caller's element as it
    // was.
    RefreshContractNames(contract, serverTime, GetLocalTime64());
    KeyWizardItem item;
    item.Type = KEY_WIZARD_CONTRACT;
    item.Contract = contract;
    // Spaces are removed so that a code typed without them still matches from its start.
    item.Key = Fixed(contract.Code, sizeof contract.Code);
    item.Key.Remove(' ');
    const CString name = Fixed(contract.Name, sizeof contract.Name);
    item.Caption = name;
    item.Caption.Remove(' ');
    const std::string initials = PinyinInitialsText(name);
    // A name with no pinyin keeps the spaceless name itself as its caption. Either way the caption
    // is upper-cased, while Key is left as stored.
    if (!initials.empty())
        item.Caption = initials;
    item.Caption.MakeUpper();
    item.Display = CString(contract.Breed ? contract.Breed->Code : "") + " " + name + "   " +
                   Fixed(exchange.Name, sizeof exchange.Name);
    return item;
}

}  // namespace

void KeyWizardEntries::BuildItems()
{
    // Rebuilding starts afresh, so calling this again adds no duplicates.
    m_items.clear();
    for (const IndicatorEntry& entry : kIndicators) {
        KeyWizardItem item;
        item.Type = KEY_WIZARD_INDICATOR;
        item.Key = entry.Key;
        item.Caption = entry.Caption;
        item.Display = entry.Display;
        m_items.push_back(item);
    }
    for (const PeriodEntry& entry : kPeriods) {
        KeyWizardItem item;
        item.Type = KEY_WIZARD_PERIOD;
        item.Key = entry.Key;
        item.Display = entry.Display;
        item.PeriodKind = entry.Kind;
        item.PeriodCount = entry.Count;
        m_items.push_back(item);
    }
    for (const auto& entry : kCommands) {
        KeyWizardItem item;
        item.Type = KEY_WIZARD_COMMAND;
        item.Key = entry[0];
        item.Display = entry[1];
        m_items.push_back(item);
    }
    AddContracts();
}

void KeyWizardEntries::AddContracts()
{
    ITickvault* centre = GetTickvault();
    std::vector<DC_Exchange> exchanges(kMaxExchanges);
    const int exchangeCount = centre->GetExchanges(exchanges.data(), kMaxExchanges);
    // Read once, so every contract's names are refreshed against the same server time.
    const std::int64_t serverTime = centre->GetServerTime(false);
    for (int e = 0; e < exchangeCount && e < kMaxExchanges; ++e) {
        const DC_Exchange& exchange = exchanges[static_cast<std::size_t>(e)];
        // A call with no buffer gives the count, and the second call fills a vector of that size;
        // only as many contracts as both calls allow are read.
        const int count = centre->GetContracts(nullptr, 0, exchange.Code, nullptr);
        if (count <= 0)
            continue;
        std::vector<DC_Contract> contracts(static_cast<std::size_t>(count));
        const int filled = centre->GetContracts(contracts.data(), count, exchange.Code, nullptr);
        for (int c = 0; c < filled && c < count; ++c)
            m_items.push_back(ContractItem(contracts[static_cast<std::size_t>(c)], exchange, serverTime));
    }
}

std::vector<int> KeyWizardEntries::MatchEntries(const CString& typed, bool contractsOnly) const
{
    std::vector<int> rows;
    if (typed.IsEmpty())
        return rows;
    CString text = typed;
    text.MakeUpper();
    std::vector<int> heldBack;
    // The scan stops once rows holds 101 entries, so held-back matches past that point are never
    // seen.
    for (std::size_t i = 0; i < m_items.size() && static_cast<int>(rows.size()) <= MAX_ROWS; ++i) {
        const KeyWizardItem& item = m_items[i];
        if (contractsOnly && item.Type != KEY_WIZARD_CONTRACT)
            continue;
        // Find returns 0 only when the text starts at the first character: typed "AB" matches a
        // Key "AB12" but not "XAB1".
        if (item.Key.Find(text) != 0 && item.Caption.Find(text) != 0)
            continue;
        if (IsHeldBack(item))
            heldBack.push_back(static_cast<int>(i));
        else
            rows.push_back(static_cast<int>(i));
    }
    // Held-back matches follow the others, still in list order.
    rows.insert(rows.end(), heldBack.begin(), heldBack.end());
    return rows;
}

std::vector<int> KeyWizardEntries::Match(const CString& text) const
{
    return MatchEntries(text, false);
}

void KeyWizardEntries::FindContracts(std::vector<DC_Contract>& out, const CString& text) const
{
    // Entries are appended, so out keeps what it already held.
    for (int index : MatchEntries(text, true))
        out.push_back(m_items[static_cast<std::size_t>(index)].Contract);
}
