// The simulated trading account: its money, the current order batch, the
// order-entry checks with their messages, and the database that keeps the
// money and the fills of every finished batch between runs.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "include/DC_Records.h"
#include "platform/base/Sync.h"
#include "trade/SimRecords.h"
#include "trade/SimTradeDb.h"

class COrderBatch;
class CSimAccount;

class IAccontListener {
public:
    virtual void OnMessage(std::string text) = 0;
    virtual void OnOrderChanged(SimOrder* order) = 0;
    virtual void OnAccountChanged(CSimAccount* account) = 0;

protected:
    ~IAccontListener() = default;
};

// What an orderly close would leave at one moment: the money (working orders
// give back what they froze, every position closed at its last price,
// before closing fees) and the closing fills that would make it so.
struct Settlement {
    struct Close {
        int direction = 0;
        int volume = 0;
        double price = 0;
    };
    double money = 0;
    std::int64_t time = 0;  // server time of that moment
    std::vector<Close> closes;
};

// "\user\simtrade\simtrade" below the program folder.
std::string SimTradeDbPath();

class CSimAccount {
public:
    CSimAccount();
    CSimAccount(const CSimAccount&) = delete;
    CSimAccount& operator=(const CSimAccount&) = delete;
    ~CSimAccount();

    std::string PlaceOrder(int direction, int offset, int volume, int type, DC_Contract contract, double price);
    void GetClosable(std::vector<SimOrder*>& orders, int& held, int& working, int direction, DC_Contract contract);
    void NewBatch();
    void CloseBatch();
    void Save(bool withFills);
    // Stores one fill of the batch (after the batch's row, made by its first
    // fill) and the settlement after it in one transaction.
    void SaveFill(COrderBatch* batch, const SimOrder* order, const SimFill* fill, const Settlement& settlement);
    // Stores the settlement alone.
    void SaveMoney(COrderBatch* batch, const Settlement& settlement);
    // Why the account cannot trade (its database could not be read); empty
    // when it can.
    const std::string& Unusable() const { return m_unusable; }

    void AddListener(IAccontListener* listener);
    void RemoveListener(IAccontListener* listener);
    void NotifyMessage(const std::string& text);
    void NotifyOrderChanged(SimOrder* order);
    void NotifyAccountChanged();

    // Guards the money fields; taken last, after the core and batch locks,
    // and never held while anything outside the account is called.
    CRITICAL_SECTION& MoneyLock() { return m_moneyLock; }
    SimTradeDb& Database() { return m_db; }

    // Shows the failure to open a new database; the system message box
    // unless a test replaces it.
    static std::function<void(const std::string&)>& ErrorBox();

    int Id = 1;
    std::int64_t UpdateTime = 0;
    double Available = 0;
    double Margin = 0;
    double Equity = 0;
    double Fees = 0;
    double FrozenFee = 0;
    double FrozenMargin = 0;
    double FloatProfit = 0;
    double CloseProfit = 0;
    std::string Name = "UnKown";
    COrderBatch* Batch = nullptr;

private:
    void OpenDatabase();
    bool MoveAside(const std::string& path);
    void ReportUnusable(const std::string& path, const std::string& reason);
    void CreateTables();
    void CompleteKilledBatch();
    void WriteMoney(double money);
    void WriteSettlement(COrderBatch* batch, const Settlement& settlement);
    int InsertBatchRow();
    void Load();
    std::string Refuse(const char* text);
    bool Freeze(bool opening, double margin, double fee);
    std::string RoundedPriceText(const DC_Contract& contract, double price) const;
    std::string AcceptText(const DC_Contract& contract, int direction, int offset, int volume, double price) const;

    CRITICAL_SECTION m_moneyLock;
    CRITICAL_SECTION m_listenerLock;
    std::set<IAccontListener*> m_listeners;
    SimTradeDb m_db;
    std::string m_unusable;
};
