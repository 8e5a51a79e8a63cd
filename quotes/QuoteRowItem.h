// One row of the quote table: the contract, its last quote and the fields
// that changed in the last second. The market-data centre's thread writes it,
// the user-interface thread reads consistent copies.
#pragma once

#include <atomic>
#include <map>

#include "include/DC_Records.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

struct QG_Flash {
    DWORD StartTick = 0;
    COLORREF Colour = 0;
};

// Colours of a changed price: above the previous settlement, or not.
constexpr COLORREF QG_FLASH_UP = RGB(175, 0, 0);
constexpr COLORREF QG_FLASH_DOWN = RGB(0, 175, 0);
// How long a changed field stays marked.
constexpr DWORD QG_FLASH_MS = 1000;

class QG_RowItem {
public:
    QG_RowItem() = default;
    QG_RowItem(const QG_RowItem&) = delete;
    QG_RowItem& operator=(const QG_RowItem&) = delete;

    // Records which of last, bid 1 and ask 1 changed, then keeps q.
    void ApplyQuote(const DC_Quote& q);
    // The quote and the fields whose flash still runs, with their colours.
    void GetSnapshot(DC_Quote& out, std::map<int, COLORREF>& activeFlashes);
    // The numeric sort key of a field; 0 for fields that do not sort by number.
    double GetValue(int fieldId);

    DC_Contract Contract;
    // Set by every applied quote; cleared by the painter, without the lock,
    // when it has drawn the row.
    std::atomic<bool> Changed{false};

private:
    void Flash(int fieldId, float oldValue, float newValue);

    CRITICAL_SECTION m_lock;
    DC_Quote m_quote;
    std::map<int, QG_Flash> m_flashes;
};
