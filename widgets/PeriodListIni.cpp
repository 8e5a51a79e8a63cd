/*
 * Stores the period list as one comma-joined text in a private profile file. Loading falls back to
 * the default list, and saving writes the same format back.
 */
#include "widgets/PeriodListIni.h"

#include "common/Paths.h"
#include "common/StringSplit.h"
#include "platform/base/Profile.h"

#include <cstdlib>

CString PeriodListIniPath()
{
    return GetModuleDir() + "\\user\\peirod.ini";
}

std::vector<PeriodPair> DefaultPeriodList()
{
    return {{2, 5}, {2, 20}, {5, 2}};
}

std::vector<PeriodPair> LoadPeriodList()
{
    // Room for 900 characters plus the terminator; a longer stored text comes back cut off.
    char buffer[901] = {};
    GetPrivateProfileString("Period", "data", "", buffer, sizeof buffer, PeriodListIniPath());
    CStringArray pieces;
    SplitString(buffer, pieces, ',', false);
    const int n = static_cast<int>(pieces.GetSize());
    // For example, "2,5,2" splits into 3 pieces, which is odd, so the default list is used.
    if (n == 0 || n % 2 != 0)
        return DefaultPeriodList();
    std::vector<PeriodPair> periods;
    for (int i = 0; i + 1 < n; i += 2)
        periods.push_back({std::atoi(pieces[i]), std::atoi(pieces[i + 1])});
    return periods;
}

void SavePeriodList(const std::vector<PeriodPair>& periods)
{
    CString text;
    for (const PeriodPair& p : periods)
        text.AppendFormat("%d,%d,", p.type, p.count);
    if (!text.IsEmpty())
        text.Truncate(text.GetLength() - 1);
    CreateDirectoryPath(GetModuleDir() + "\\user");
    WritePrivateProfileString("Period", "data", text, PeriodListIniPath());
}
