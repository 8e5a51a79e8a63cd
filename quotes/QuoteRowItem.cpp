/*
 * Keeps one row's latest quote under a lock that every method takes. ApplyQuote stamps price
 * flashes before replacing the quote, and GetSnapshot reports only the flashes younger than
 * QG_FLASH_MS, never removing any.
 */
#include "quotes/QuoteRowItem.h"

#include <cmath>

#include "platform/base/Clock.h"
#include "quotes/QuoteColumnIds.h"

void QG_RowItem::ApplyQuote(const DC_Quote& q)
{
    CScopeLock guard(m_lock);
    Changed = true;
    // The first quote of a row, or one without a settlement, has nothing to
    // compare with.
    if (m_quote.LastPrice > 1e-5f && m_quote.PreSettlement > 1e-6f) {
        Flash(QG_COL_LAST, m_quote.LastPrice, q.LastPrice);
        Flash(QG_COL_BID, m_quote.BidPrice[0], q.BidPrice[0]);
        Flash(QG_COL_ASK, m_quote.AskPrice[0], q.AskPrice[0]);
    }
    // Stored last, so the Flash calls above compare against the old quote and its old settlement.
    m_quote = q;
}

void QG_RowItem::Flash(int fieldId, float oldValue, float newValue)
{
    // A NaN difference also fails this test and counts as unchanged.
    if (!(std::fabs(newValue - oldValue) > 1e-5f))
        return;
    // Example: settlement 100, last 101 gives the up colour; last 99.5 gives the down colour.
    const COLORREF colour = newValue - m_quote.PreSettlement > 0 ? QG_FLASH_UP : QG_FLASH_DOWN;
    m_flashes[fieldId] = QG_Flash{GetTickCount(), colour};
}

void QG_RowItem::GetSnapshot(DC_Quote& out, std::map<int, COLORREF>& activeFlashes)
{
    CScopeLock guard(m_lock);
    out = m_quote;
    const DWORD now = GetTickCount();
    // Unsigned subtraction keeps the age right across a tick-counter wrap.
    for (const auto& [field, flash] : m_flashes)
        if (static_cast<DWORD>(now - flash.StartTick) < QG_FLASH_MS)
            activeFlashes[field] = flash.Colour;
}

double QG_RowItem::GetValue(int fieldId)
{
    CScopeLock guard(m_lock);
    const DC_Quote& q = m_quote;
    switch (fieldId) {
    case QG_COL_LAST:
        return q.LastPrice;
    case QG_COL_BID:
        return q.BidPrice[0];
    case QG_COL_ASK:
        return q.AskPrice[0];
    case QG_COL_CHANGE:
        return static_cast<double>(q.LastPrice) - q.PreSettlement;
    // Example: last 105 and settlement 100 give 0.05; a settlement below 1e-4 returns 0 instead of
    // dividing by it.
    case QG_COL_CHANGE_RATIO:
        if (q.PreSettlement < 1e-4f)
            return 0;
        return (static_cast<double>(q.LastPrice) - q.PreSettlement) / q.PreSettlement;
    case QG_COL_OPEN:
        return q.Open;
    case QG_COL_VOLUME:
        return q.Volume;
    case QG_COL_OPEN_INTEREST:
        return q.OpenInterest;
    default:
        return 0;
    }
}
