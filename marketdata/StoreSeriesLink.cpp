/*
 * Links each bar series made by MakeStoreSeries to its store: the link reads the series' contract
 * from the store and passes bar and tick history requests unchanged to the history task's single
 * instance.
 */
#include "marketdata/StoreSeriesLink.h"

#include "marketdata/HisDataTask.h"

void CStoreSeriesLink::QueueBarHistory(const DC_Contract& contract, int baseType, int baseCount, int count,
                                       int beforeDate, bool beforeDateIsZero)
{
    CHisDataTask::Instance()->QueueBars(contract, baseType, baseCount, count, beforeDate, beforeDateIsZero);
}

void CStoreSeriesLink::QueueTickHistory(const DC_Contract& contract)
{
    CHisDataTask::Instance()->QueueTicks(contract);
}

std::unique_ptr<IStoreSeries> MakeStoreSeries(CContractStore& store, int periodType, int periodCount, int keyTag)
{
    // The series owns its link, which keeps only a reference to the store, so the store must
    // outlive the series.
    return std::make_unique<CBarSeries>(std::make_unique<CStoreSeriesLink>(store), periodType, periodCount, keyTag);
}
