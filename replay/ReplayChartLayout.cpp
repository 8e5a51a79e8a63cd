/*
 * Keeps one process-wide chart grid layout and reads or writes it through an archive. A load takes
 * effect only when the whole record reads without failure, so a bad record leaves the earlier
 * layout in place.
 */
#include "replay/ReplayChartLayout.h"

#include "platform/base/CArchive.h"

namespace {

// A count read from a damaged archive must not make us allocate wildly.
constexpr int kMaxStoredCells = 64;

} // namespace

ReplayChartLayout& ReplayChartLayout::Get()
{
    static ReplayChartLayout layout;
    return layout;
}

void ReplayChartLayout::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << 1 << Rows << Cols << static_cast<int>(Periods.size());
        for (const auto& [kind, count] : Periods)
            ar << kind << count;
        return;
    }
    int version = 0, rows = 0, cols = 0, n = 0;
    ar >> version >> rows >> cols >> n;
    // A count outside 0 to 64 ends the load before anything is allocated.
    if (ar.IsFailed() || n < 0 || n > kMaxStoredCells)
        return;
    std::vector<std::pair<int, int>> periods(static_cast<std::size_t>(n));
    for (auto& [kind, count] : periods)
        ar >> kind >> count;
    if (ar.IsFailed())
        return;
    Rows = rows;
    Cols = cols;
    Periods = std::move(periods);
}
