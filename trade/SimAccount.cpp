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
#include "trade/TickGrid.h"

namespace {

// Opening orders must leave this much money free beyond their margin.
constexpr double kMarginReserve = 100.0;
constexpr int kMaxVolume = 9999;

// Run on every start: a first start that died half-way leaves a file with
// some or none of the tables, which these complete without touching rows.
const char* const kCreateStatements[] = {
    "create table if not exists account(id  integer PRIMARY KEY autoincrement,name varchar(50),money numeric(20, 2),createtime datetime); ",
    "create table if not exists batch(id integer PRIMARY KEY autoincrement,createtime datetime);",
    "create table if not exists match(id integer PRIMARY KEY autoincrement,matchtime datetime,buysell integer,entryexit integer,vol integer,price numeric(20,4));",
    "insert or ignore into account(id,name,money,createtime) values(1,'模拟账号A',1000000,'2018-08-20 18:00:00')",
    // The closing fills an orderly exit would book for the positions held at
    // the last save; a start after a kill books them (CompleteKilledBatch).
    "create table if not exists pendingclose(id integer PRIMARY KEY autoincrement,batch integer,matchtime datetime,buysell integer,vol integer,price numeric(20,4));",
};

// Files SQLite keeps beside the database; they follow it when it is moved.
const char* const kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// SQLite's codes for a file that is not a database or is damaged.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

std::string CompactTimeText(std::time_t time)
{
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &parts);
    return text;
}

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

std::string UnreadableReason(int rc)
{
    if (rc == kSqliteNotADatabase)
        return "不是数据库文件";
    if (rc == kSqliteCorrupt)
        return "文件已损坏";
    return "错误码" + std::to_string(rc);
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
    if (rc == 0 && existed) {
        QueryResult result;
        int read = m_db.Query("select count(*) n from sqlite_master", result);
        if (read == kSqliteNotADatabase || read == kSqliteCorrupt) {
            m_db.Close();
            if (!MoveAside(path)) {
                // Running on it would show an account of no money and refuse
                // every order for want of it: the user is told, and the
                // account does not trade until the file is dealt with.
                ReportUnusable(path, UnreadableReason(read) + ",无法移开");
                return;
            }
            rc = m_db.Open(path);
        }
    }
    if (rc != 0) {
        if (existed) {
            ReportUnusable(path, UnreadableReason(rc));
            return;
        }
        char text[64];
        std::snprintf(text, sizeof(text), "获取账户数据失败:错误码%d", rc);
        m_unusable = text;
        if (ErrorBox())
            ErrorBox()(text);
        return;
    }
    // Each commit reaches the file before the call returns, so a killed
    // program loses nothing it reported; the disk is synced at checkpoints.
    m_db.Execute("pragma journal_mode=WAL");
    m_db.Execute("pragma synchronous=NORMAL");
    CreateTables();
    CompleteKilledBatch();
}

// A file that SQLite cannot read as a database is moved aside, never
// deleted, and a new database takes its place.
bool CSimAccount::MoveAside(const std::string& path)
{
    std::string kept = path + ".bad-" + CompactTimeText(std::time(nullptr));
    for (int n = 2; FileExists(kept.c_str()); ++n)
        kept = path + ".bad-" + CompactTimeText(std::time(nullptr)) + "-" + std::to_string(n);
    if (!MoveFile(path.c_str(), kept.c_str()))
        return false;
    for (const char* suffix : kCompanionSuffixes) {
        std::string companion = path + suffix;
        if (FileExists(companion.c_str()))
            MoveFile(companion.c_str(), (kept + suffix).c_str());
    }
    if (ErrorBox()) {
        std::string text = "账户数据文件无法读取,已保留为" + kept + ",并新建账户数据";
        ErrorBox()(text);
    }
    return true;
}

void CSimAccount::ReportUnusable(const std::string& path, const std::string& reason)
{
    m_db.Close();
    m_unusable = "账户数据文件无法读取(" + reason + "):" + path;
    if (ErrorBox())
        ErrorBox()(m_unusable + "\n模拟交易暂停;请移走或修复该文件后重新启动。");
}

// A program killed while it held positions left their closing fills behind:
// they are booked now, at the last prices stored with the money, so the
// batch reads as if the program had closed then. The money already values
// the positions at those prices.
void CSimAccount::CompleteKilledBatch()
{
    QueryResult pending;
    m_db.Query("select count(*) n from pendingclose", pending);
    auto n = pending.find("n");
    if (n == pending.end() || n->second.empty() || std::atoi(n->second.front().c_str()) == 0)
        return;
    CScopeLock db(m_db.Lock());
    m_db.Execute("begin");
    m_db.Execute("insert into match(matchtime,buysell,entryexit,vol,price) "
                 "select matchtime,buysell,2,vol,price from pendingclose order by id");
    m_db.Execute("update batch set createtime=(select max(matchtime) from pendingclose) "
                 "where id=(select max(batch) from pendingclose)");
    m_db.Execute("delete from pendingclose");
    if (m_db.Execute("commit") != 0)
        m_db.Execute("rollback");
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

std::string CSimAccount::RoundedPriceText(const DC_Contract& contract, double price) const
{
    char text[96];
    std::snprintf(text, sizeof(text), "报单价格不在最小变动价位上,已调整为%.*f", contract.Breed->Decimals, price);
    return text;
}

std::string CSimAccount::PlaceOrder(int direction, int offset, int volume, int type, DC_Contract contract, double price)
{
    if (!contract.Breed)
        return Refuse("报单失败: 合约无效");
    if (!m_unusable.empty())
        return Refuse(("报单失败: " + m_unusable).c_str());
    ITickvault* centre = GetTickvault();
    if (type == SIM_LIMIT && !centre->IsTradingTime(centre->GetServerTime(false), contract))
        return Refuse("报单错误:不在交易时段");
    if (type == SIM_LIMIT && price < 1.0)
        return Refuse("报单失败: 价格无效");
    // A typed limit off the price grid goes to the nearest step that does not
    // cross it (a buy down, a sell up), and the user is told.
    TickGrid grid(contract);
    bool offGrid = type == SIM_LIMIT && !grid.IsOnGrid(price);
    if (offGrid) {
        price = grid.Price(grid.Limit(price, direction));
        if (price < 1.0)
            return Refuse("报单失败: 价格无效");
    }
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
    if (offGrid)
        NotifyMessage(RoundedPriceText(contract, price));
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

// Money is stored as an orderly close would leave it now (before closing
// fees): after a crash the restart finds what an exit would have saved.
void CSimAccount::Save(bool withFills)
{
    double money;
    {
        CScopeLock lock(m_moneyLock);
        money = Equity + FrozenFee;
    }
    std::vector<SimOrder*> orders;
    if (withFills && Batch)
        Batch->GetOrders(orders);
    CScopeLock db(m_db.Lock());
    m_db.Execute("begin");
    WriteMoney(money);
    // The batch is closed: nothing is left for a restart to close.
    if (withFills)
        m_db.Execute("delete from pendingclose");
    // The fills went in as they were booked, after the batch's row; a batch
    // with orders but no fill gets its row now. The row carries the time of
    // the closing save.
    if (!orders.empty()) {
        if (Batch->RowId >= 0)
            m_db.Execute("update batch set createtime=? where id=?",
                         {LocalTimeText(std::time(nullptr)), static_cast<long long>(Batch->RowId)});
        else
            Batch->RowId = InsertBatchRow();
    }
    if (m_db.Execute("commit") != 0)
        m_db.Execute("rollback");
}

void CSimAccount::SaveMoney(COrderBatch* batch, const Settlement& settlement)
{
    CScopeLock db(m_db.Lock());
    if (!m_db.IsOpen())
        return;
    m_db.Execute("begin");
    WriteSettlement(batch, settlement);
    if (m_db.Execute("commit") != 0)
        m_db.Execute("rollback");
}

void CSimAccount::SaveFill(COrderBatch* batch, const SimOrder* order, const SimFill* fill,
                           const Settlement& settlement)
{
    CScopeLock db(m_db.Lock());
    if (!m_db.IsOpen())
        return;
    m_db.Execute("begin");
    if (batch->RowId < 0)
        batch->RowId = InsertBatchRow();
    if (batch->RowId >= 0)
        m_db.Execute("insert into match(matchtime,buysell,entryexit,vol,price) values (?,?,?,?,?)",
                     {LocalTimeText(static_cast<std::time_t>(fill->Time)), static_cast<long long>(order->Direction),
                      static_cast<long long>(order->Offset), static_cast<long long>(fill->Volume),
                      RoundTo(fill->Price, 1000.0)});
    WriteSettlement(batch, settlement);
    if (m_db.Execute("commit") != 0)
        m_db.Execute("rollback");
}

// The money and the closes that would realise it, together: a restart
// books those closes and keeps the money as it is.
void CSimAccount::WriteSettlement(COrderBatch* batch, const Settlement& settlement)
{
    WriteMoney(settlement.money);
    m_db.Execute("delete from pendingclose");
    if (batch->RowId < 0)
        return;
    const std::string time = LocalTimeText(static_cast<std::time_t>(settlement.time));
    for (const Settlement::Close& close : settlement.closes)
        m_db.Execute("insert into pendingclose(batch,matchtime,buysell,vol,price) values (?,?,?,?,?)",
                     {static_cast<long long>(batch->RowId), time, static_cast<long long>(close.direction),
                      static_cast<long long>(close.volume), RoundTo(close.price, 1000.0)});
}

void CSimAccount::WriteMoney(double money)
{
    m_db.Execute("update account set money=? where id = 1", {RoundTo(money, 100.0)});
}

int CSimAccount::InsertBatchRow()
{
    return m_db.InsertAndGetId("insert into batch(createtime) values (?)", "batch",
                               {LocalTimeText(std::time(nullptr))});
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
