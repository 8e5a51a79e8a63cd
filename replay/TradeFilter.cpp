#include "replay/TradeFilter.h"

#include <algorithm>

bool BreedInList(const TradeDetail& trade, const std::vector<CString>& codes)
{
    return std::find(codes.begin(), codes.end(), trade.BreedCode) != codes.end();
}

bool ClosingResultPasses(const TradeDetail& trade, int closingResult)
{
    if (closingResult == 0)
        return true;
    if (trade.Offset == 'O')
        return false;
    return closingResult == 1 ? trade.CloseProfit > 0 : trade.CloseProfit < 0;
}

namespace {

bool PassesFilter(const TradeDetail& trade, const TradeFilter& filter)
{
    if (filter.Direction == 1 && trade.Direction != 'B')
        return false;
    if (filter.Direction == 2 && trade.Direction != 'S')
        return false;
    if (filter.OpenClose == 1 && trade.Offset != 'O')
        return false;
    if (filter.OpenClose == 2 && trade.Offset != 'C')
        return false;
    return BreedInList(trade, filter.BreedCodes) && ClosingResultPasses(trade, filter.ClosingResult);
}

// The newest earlier openings of the same contract, until their volume covers
// the closing trade's; each goes right after the closing trade. Only an
// opening in the other direction built the position that a close ends (a
// sell closes bought contracts), so openings in the same direction stay.
void AttachOpenings(const TradeDetail& closing, std::vector<TradeDetail*>& openings, std::vector<TradeDetail*>& rows)
{
    int volume = 0;
    for (int i = static_cast<int>(openings.size()) - 1; i >= 0 && volume < closing.Volume; --i) {
        TradeDetail* opening = openings[static_cast<std::size_t>(i)];
        if (opening->BreedCode != closing.BreedCode || opening->Month != closing.Month ||
            opening->Direction == closing.Direction)
            continue;
        rows.insert(rows.begin() + 1, opening);
        openings.erase(openings.begin() + i);
        volume += opening->Volume;
    }
}

}  // namespace

std::vector<TradeDetail*> FilterTradeRows(const std::vector<TradeDetail*>& candidates, const TradeFilter& filter,
                                          int startDate, int endDate)
{
    std::vector<TradeDetail*> rows;
    std::vector<TradeDetail*> openings;
    for (TradeDetail* trade : candidates) {
        if (!trade || trade->TradingDay < startDate || trade->TradingDay > endDate)
            continue;
        if (filter.ClosingResult != 0 && trade->Offset == 'O')
            openings.push_back(trade);
        if (!PassesFilter(*trade, filter))
            continue;
        rows.insert(rows.begin(), trade);
        if (filter.ClosingResult != 0 && filter.OpenClose != 2)
            AttachOpenings(*trade, openings, rows);
    }
    return rows;
}
