#include "trade/SimAccount.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>

#include "common/Paths.h"
#include "include/ITickvault.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "trade/OrderBatch.h"

namespace {

// Opening orders must leave this much money free beyond their margin.
constexpr double kMarginReserve = 100.0;
constexpr int kMaxVolume = 9999;

const char* const kCreateStatements[] = {
    "create table account(id  integer PRIMARY KEY autoincrement,name varchar(50),money numeric(20, 2),createtime datetime); ",
    "create table batch(id integer PRIMARY KEY autoincrement,createtime datetime);",
    "create table match(id integer PRIMARY KEY autoincrement,matchtime datetime,buysell integer,entryexit integer,vol integer,price numeric(20,4));",
    "insert into account(id,name,money,createtime) values(1,'模拟账号A',1000000,'2018-08-20 18:00:00')",
};

std::string LocalTimeText(std::time_t time)
{
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

double RoundTo(double value, double scale)
{
    return std::round(value * scale) / scale;
}

}  // namespace

std::string SimTradeDbPath()
{
    return std::string(GetModuleDir().GetString()) + "\\user\\simtrade\\simtrade";
}

std::function<void(const std::string&)>& CSimAccount::ErrorBox()
{
    static std::function<void(const std::string&)> box = [](const std::string& text) {
        AfxMessageBox(text.c_str(), MB_OK);
    };
    return box;
}

CSimAccount::CSimAccount()
{
    InitializeCriticalSection(&m_moneyLock);
    InitializeCriticalSection(&m_listenerLock);
    OpenDatabase();
    Load();
}

CSimAccount::~CSimAccount()
{
    CloseBatch();
    m_db.Close();
    DeleteCriticalSection(&m_listenerLock);
    DeleteCriticalSection(&m_moneyLock);
}

void CSimAccount::OpenDatabase()
{
    CreateDirectoryPath(CString(GetModuleDir().GetString()) + "\\user\\simtrade");
    std::string path = SimTradeDbPath();
    bool existed = FileExists(path.c_str());
    int rc = m_db.Open(path);
    if (existed)
        return;
    if (rc != 0) {
        char text[64];
        std::snprintf(text, sizeof(text), "获取账户数据失败:错误码%d", rc);
        if (ErrorBox())
            ErrorBox()(text);
    }
    CreateTables();
}

void CSimAccount::CreateTables()
{
    for (const char* sql : kCreateStatements)
        m_db.Execute(sql);
}

void CSimAccount::Load()
{
    QueryResult result;
    m_db.Query("select id,name,money from account where id =?", result, {static_cast<long long>(Id)});
    auto money = result.find("money");
    auto name = result.find("name");
    if (money == result.end() || money->second.empty() || name == result.end() || name->second.empty())
        return;
    Equity = std::atof(money->second.front().c_str());
    Name = name->second.front();
    Available = Equity;
}

std::string CSimAccount::Refuse(const char* text)
{
    NotifyMessage(text);
    return std::string();
}

std::string CSimAccount::AcceptText(const DC_Contract& contract, int direction, int offset, int volume,
                                    double price) const
{
    char text[160];
    int codeLength = static_cast<int>(strnlen(contract.Code, sizeof(contract.Code)));
    std::snprintf(text, sizeof(text), "报单成功:%.*s 价格:%.*f  数量:%d %s%s", codeLength, contract.Code,
                  contract.Breed->Decimals, price, volume, direction == SIM_BUY ? "买入" : "卖出",
                  offset == SIM_OPEN ? "开仓" : "平仓");
    return text;
}

std::string CSimAccount::PlaceOrder(int direction, int offset, int volume, int type, DC_Contract contract, double price)
{
    if (!contract.Breed)
        return Refuse("报单失败: 合约无效");
    ITickvault* centre = GetTickvault();
    if (type == SIM_LIMIT && !centre->IsTradingTime(centre->GetServerTime(false), contract))
        return Refuse("报单错误:不在交易时段");
    if (type == SIM_LIMIT && price < 1.0)
        return Refuse("报单失败: 价格无效");
    if (volume < 1 || volume > kMaxVolume)
        return Refuse("报单失败: 数量无效");

    DC_ContractQuote snapshot{};
    int read = centre->SubscribeQuote(nullptr, &contract, &snapshot, 1);
    double last = snapshot.Quote.LastPrice;
    if (read != 0 || last < 1.0) {
        if (type == SIM_LIMIT)
            return Refuse("报单失败: 行情价格未知");
        snapshot = DC_ContractQuote{};
        last = price;
    }
    // Without a batch there is nothing to hold the order; nothing is frozen.
    if (!Batch)
        return std::string();

    const DC_Breed& breed = *contract.Breed;
    double margin = offset == SIM_CLOSE ? 0.0 : last * breed.MarginRate * breed.Unit * volume;
    double feePerUnit = breed.FeeType == 1 ? last * breed.Fee * breed.Unit : breed.Fee;
    if (!Freeze(offset == SIM_OPEN, margin, volume * feePerUnit))
        return Refuse("报单失败: 可用资金不足");
    NotifyMessage(AcceptText(contract, direction, offset, volume, price));
    return Batch->CreateOrder(direction, offset, volume, this, &snapshot, type, contract, price, margin / volume,
                              feePerUnit);
}

// Checks the money for an opening order and freezes margin and fee in one
// step, so that a fill booked meanwhile on the dispatch thread is not lost.
bool CSimAccount::Freeze(bool opening, double margin, double fee)
{
    CScopeLock money(m_moneyLock);
    // The fee is not part of the test.
    if (opening && margin + kMarginReserve > Available)
        return false;
    FrozenMargin += margin;
    Available -= margin;
    Available -= fee;
    FrozenFee += fee;
    return true;
}

void CSimAccount::GetClosable(std::vector<SimOrder*>& orders, int& held, int& working, int direction,
                              DC_Contract contract)
{
    if (!Batch)
        return;
    held = 0;
    working = 0;
    std::string key(contract.Key, strnlen(contract.Key, sizeof(contract.Key)));
    std::vector<SimOrder*> all;
    Batch->GetOrders(all);
    for (SimOrder* order : all) {
        if (order->IsWorking() && order->Direction == direction && order->Offset == SIM_CLOSE &&
            key == std::string(order->Contract.Key, strnlen(order->Contract.Key, sizeof(order->Contract.Key)))) {
            orders.push_back(order);
            working += order->Remaining();
        }
    }
    std::vector<SimPosition> positions;
    Batch->GetPositions(positions);
    for (const SimPosition& position : positions) {
        if (key != std::string(position.Contract.Key, strnlen(position.Contract.Key, sizeof(position.Contract.Key))))
            continue;
        held += direction == SIM_BUY ? position.ShortVolume : position.LongVolume;
    }
}

void CSimAccount::NewBatch()
{
    delete Batch;
    Batch = nullptr;
    COrderBatch* batch = new COrderBatch;
    batch->Account = this;
    CScopeLock money(m_moneyLock);
    Available = Equity;
    Margin = 0;
    Fees = 0;
    FrozenFee = 0;
    FrozenMargin = 0;
    FloatProfit = 0;
    CloseProfit = 0;
    Batch = batch;
}

void CSimAccount::CloseBatch()
{
    if (!Batch)
        return;
    Batch->CloseAll();
    // The closing fills report no order change; without this the saved money
    // (and the next batch's available money) would miss their fees and profit.
    Batch->RecomputeEquity();
    Save(true);
    COrderBatch* batch = Batch;
    Batch = nullptr;
    delete batch;
}

void CSimAccount::Save(bool withFills)
{
    double equity;
    {
        CScopeLock money(m_moneyLock);
        equity = Equity;
    }
    std::vector<SimOrder*> orders;
    if (withFills && Batch)
        Batch->GetOrders(orders);
    CScopeLock db(m_db.Lock());
    m_db.Execute("update account set money=? where id = 1", {RoundTo(equity, 100.0)});
    if (orders.empty())
        return;
    // The batch row and its fills land together or not at all.
    m_db.Execute("begin");
    int batchId = m_db.InsertAndGetId("insert into batch(createtime) values (?)", "batch",
                                      {LocalTimeText(std::time(nullptr))});
    if (batchId >= 0)
        SaveFills(orders);
    m_db.Execute("commit");
}

void CSimAccount::SaveFills(const std::vector<SimOrder*>& orders)
{
    for (const SimOrder* order : orders)
        for (const SimFill* fill : order->Fills)
            m_db.Execute("insert into match(matchtime,buysell,entryexit,vol,price) values (?,?,?,?,?)",
                         {LocalTimeText(static_cast<std::time_t>(fill->Time)), static_cast<long long>(order->Direction),
                          static_cast<long long>(order->Offset), static_cast<long long>(fill->Volume),
                          RoundTo(fill->Price, 1000.0)});
}

void CSimAccount::AddListener(IAccontListener* listener)
{
    CScopeLock lock(m_listenerLock);
    m_listeners.insert(listener);
}

void CSimAccount::RemoveListener(IAccontListener* listener)
{
    CScopeLock lock(m_listenerLock);
    m_listeners.erase(listener);
}

void CSimAccount::NotifyMessage(const std::string& text)
{
    CScopeLock lock(m_listenerLock);
    for (IAccontListener* listener : m_listeners)
        listener->OnMessage(text);
}

void CSimAccount::NotifyOrderChanged(SimOrder* order)
{
    CScopeLock lock(m_listenerLock);
    for (IAccontListener* listener : m_listeners)
        listener->OnOrderChanged(order);
}

void CSimAccount::NotifyAccountChanged()
{
    CScopeLock lock(m_listenerLock);
    for (IAccontListener* listener : m_listeners)
        listener->OnAccountChanged(this);
}
