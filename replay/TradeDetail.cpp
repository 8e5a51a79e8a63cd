/*
 * Maps a trade time to its trading day, and passes a trade's note edits and note count to the
 * order back-play manager under the trade's Id.
 */
#include "replay/TradeDetail.h"

#include "platform/base/CTime.h"
#include "replay/OrderBackPlayManager.h"

namespace {

constexpr std::int64_t kDay = 86400;
constexpr int kFriday = 6;    // CTime: 1 = Sunday .. 7 = Saturday
constexpr int kSaturday = 7;

}  // namespace

int NextTradingDay(std::int64_t t)
{
    const CTime time(t);
    if (!time.IsValid())
        return 0;
    const int hour = time.GetHour();
    const int weekday = time.GetDayOfWeek();
    // Friday 21:00 moves on three days to Monday; Saturday 02:00 moves on two days, also to
    // Monday.
    if (hour >= 17)
        t += (weekday == kFriday ? 3 : 1) * kDay;
    else if (hour < 5 && weekday == kSaturday)
        t += 2 * kDay;
    const CTime day(t);
    // A date beyond year 9999 has no yyyymmdd.
    if (!day.IsValid() || day.GetYear() > 9999)
        return 0;
    return day.GetYear() * 10000 + day.GetMonth() * 100 + day.GetDay();
}

void TradeDetail::SetNote(int noteId, const CString& text) const
{
    // Each note call goes to the manager singleton with this trade's Id.
    COrderBackPlayManager::GetInstance().SetNoteText(Id, noteId, text);
}

void TradeDetail::RemoveNote(int noteId) const
{
    COrderBackPlayManager::GetInstance().RemoveNoteText(Id, noteId);
}

int TradeDetail::GetNoteCount() const
{
    return COrderBackPlayManager::GetInstance().GetNoteCount(Id);
}
