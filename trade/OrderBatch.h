// One trading period of the simulated account: every order placed since the
// batch began, the position book per contract and the matching core that
// works the orders. It turns the core's fills into positions, margin and
// realised profit, marks positions to market and keeps the account's equity.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/base/Sync.h"
#include "trade/ITradeCoreListener.h"
#include "trade/SimAccount.h"
#include "trade/SimRecords.h"
#include "trade/SimTradeCore.h"

class CSimAccount;

class COrderBatch : public ITradeCoreListener {
public:
    COrderBatch();
    COrderBatch(const COrderBatch&) = delete;
    COrderBatch& operator=(const COrderBatch&) = delete;
    virtual ~COrderBatch();

    std::string CreateOrder(int direction, int offset, int volume, CSimAccount* account, const DC_ContractQuote* snapshot,
                            int type, DC_Contract contract, double price, double marginPerUnit, double feePerUnit);
    void CloseAll();
    void GetOrders(std::vector<SimOrder*>& out);
    void GetPositions(std::vector<SimPosition>& out);
    bool CheckCloseVolume(const SimOrder* order);
    void RecomputeEquity();
    // What an orderly close would leave now, before its closing fees:
    // working orders give back what they froze and every position is closed
    // at its last price.
    Settlement Settle();

    void OnTrade(SimOrder* order, SimFill* fill) override;
    void OnOrderChanged(SimOrder* order) override;
    void OnError(std::string text, SimOrder* order) override;
    void OnQuote(const DC_ContractQuote* quote) override;

    CSimTradeCore& Core() { return m_core; }

    CSimAccount* Account = nullptr;
    // The batch's row in the database once its first fill was written; -1 before.
    int RowId = -1;

private:
    CSimTradeCore m_core;
    std::vector<SimOrder*> m_orders;
    std::map<std::string, SimPosition*> m_positions;
    CRITICAL_SECTION m_lock;
};
