// A listener that keeps each bar notice of the centre as its flag and the
// series it names ("<contract key> <series key>"), and waits on them.
#pragma once

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/ContractKey.h"
#include "marketdata/BarSeries.h"
#include "tests/marketdata/RecordingNotify.h"

class SeriesNoticeListener : public RecordingNotify {
public:
    int OnBars(int flag, const DC_BarsNotice* notice) override
    {
        std::lock_guard<std::mutex> guard(lock);
        DC_Contract contract = notice->Contract;
        notices.push_back({flag, GetContractKey(contract) + " " +
                                     CBarSeries::MakeKey(notice->PeriodType, notice->PeriodCount, notice->KeyTag)});
        changed.notify_all();
        return 0;
    }
    std::size_t NoticeCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return notices.size();
    }
    // Waits for a notice of the series named after the first `from` ones;
    // its flag, or 1 when none came within the bound.
    int WaitNoticeOf(const std::string& name, std::size_t from, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        int flag = 1;
        changed.wait_for(guard, bound, [&] {
            for (std::size_t i = from; i < notices.size(); ++i) {
                if (notices[i].second == name) {
                    flag = notices[i].first;
                    return true;
                }
            }
            return false;
        });
        return flag;
    }
    // Waits until every series named has had a ready notice after the first `from`.
    bool WaitAllReady(std::size_t from, const std::set<std::string>& names, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] {
            std::set<std::string> seen;
            for (std::size_t i = from; i < notices.size(); ++i)
                if (notices[i].first == DC_BARS_READY)
                    seen.insert(notices[i].second);
            for (const std::string& name : names)
                if (!seen.count(name))
                    return false;
            return true;
        });
    }

    std::vector<std::pair<int, std::string>> notices;
};
