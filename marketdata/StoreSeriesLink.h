// Connects a bar series to the contract store that owns it and to the history
// task that fills it.
#pragma once

#include "marketdata/BarSeries.h"

class CStoreSeriesLink : public IBarSeriesOwner {
public:
    explicit CStoreSeriesLink(CContractStore& store) : m_store(store) {}

    const DC_Contract& SeriesContract() const override { return m_store.Contract(); }
    void QueueBarHistory(const DC_Contract& contract, int baseType, int baseCount, int count, int beforeDate,
                         bool beforeDateIsZero) override;
    void QueueTickHistory(const DC_Contract& contract) override;

private:
    CContractStore& m_store;
};

// A bar series of the store, linked to it and to the history task.
std::unique_ptr<IStoreSeries> MakeStoreSeries(CContractStore& store, int periodType, int periodCount, int keyTag);
