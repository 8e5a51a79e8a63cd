/*
 * Tests CSimAccount, a simulated trading account kept in a SQLite file under the program folder's
 * user/simtrade path. Construction opens or creates that file and loads the money. NewBatch must
 * come before PlaceOrder, which checks an order, freezes margin and fee and notifies listeners.
 * CloseBatch closes what is held and writes fills and money; a restart after the process is killed
 * books those closes itself. The fixture's trade centre supplies quotes, both clocks and the
 * trading-hours flag, and its error-box record shows what the account reported at start.
 */
#include "trade/SimAccount.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/trade/TradeCentre.h"
#include "trade/OrderBatch.h"

namespace {

namespace fs = std::filesystem;

// TradeFixture supplies the trade centre, the contract, the temporary program folder and the
// recorded error boxes used throughout.
class SimAccountTest : public ::testing::Test, public TradeFixture {
protected:
    fs::path DbFile() const { return fs::path(dir.path()) / "user" / "simtrade" / "simtrade"; }
    // Bid one below and ask one above the last price, five units at each.
    void QuoteAt(double last) { centre.SetSnapshot(TradeCentre::Quote(contract, last, last - 1, 5, last + 1, 5, 1)); }
    // Runs SQL through the account's own connection and returns each column's values as strings,
    // keyed by column name.
    static QueryResult Read(CSimAccount& account, const char* sql)
    {
        QueryResult result;
        account.Database().Query(sql, result);
        return result;
    }
};

TEST_F(SimAccountTest, FirstRunCreatesTheDatabaseWithTheDefaultAccount)
{
    CSimAccount account;
    EXPECT_TRUE(fs::is_regular_file(DbFile()));
    EXPECT_EQ(account.Name, "模拟账号A");
    EXPECT_DOUBLE_EQ(account.Equity, 1000000);
    EXPECT_DOUBLE_EQ(account.Available, 1000000);
    EXPECT_EQ(account.Id, 1);
    // No batch exists until NewBatch is called.
    EXPECT_EQ(account.Batch, nullptr);
    QueryResult tables = Read(account, "select name from sqlite_master where type='table' order by name");
    // sqlite_sequence appears because at least one table uses autoincrement.
    EXPECT_EQ(tables["name"],
              (std::vector<std::string>{"account", "batch", "match", "pendingclose", "sqlite_sequence"}));
    EXPECT_TRUE(errorBoxes.empty());
}

struct RefusalCase {
    const char* name;
    bool noBreed;
    bool tradingTime;
    int type;
    double price;
    int volume;
    double snapshotLast;  // 0: no snapshot held
    double available;
    const char* text;
};

TEST_F(SimAccountTest, OrderEntryRefusalsInCheckOrder)
{
    // Each case sets up only what its check needs. NoBreed has trading hours off and still gets
    // the invalid-contract message, so the breed check comes first. An immediate order outside
    // hours reaches the volume check, so hours only stop limit orders. A last price of 0.5 counts
    // as no quote. 3599.99 is one cent short of margin 3500 plus the 100 reserve.
    const RefusalCase cases[] = {
        {"NoBreedBeforeEverything", true, false, SIM_LIMIT, 0.5, 0, 0, 1e6, "报单失败: 合约无效"},
        {"OutsideTradingHours", false, false, SIM_LIMIT, 0.5, 0, 3500, 1e6, "报单错误:不在交易时段"},
        {"PriceBelowOne", false, true, SIM_LIMIT, 0.5, 0, 3500, 1e6, "报单失败: 价格无效"},
        {"VolumeZero", false, true, SIM_LIMIT, 3500, 0, 3500, 1e6, "报单失败: 数量无效"},
        {"VolumeTooLarge", false, true, SIM_LIMIT, 3500, 10000, 3500, 1e6, "报单失败: 数量无效"},
        {"ImmediateVolumeTooLarge", false, false, SIM_IMMEDIATE, 3500, 10000, 3500, 1e6, "报单失败: 数量无效"},
        {"NoQuoteYet", false, true, SIM_LIMIT, 3500, 1, 0, 1e6, "报单失败: 行情价格未知"},
        {"QuoteWithoutPrice", false, true, SIM_LIMIT, 3500, 1, 0.5, 1e6, "报单失败: 行情价格未知"},
        {"MarginPlusReserveAboveAvailable", false, true, SIM_LIMIT, 3500, 1, 3500, 3599.99,
         "报单失败: 可用资金不足"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingListener listener;
        // A fresh account for each case, so nothing frozen by one case carries into the next.
        CSimAccount account;
        account.AddListener(&listener);
        account.NewBatch();
        account.Available = c.available;
        centre.tradingTime = c.tradingTime;
        centre.ClearSnapshots();
        if (c.snapshotLast > 0)
            QuoteAt(c.snapshotLast);
        DC_Contract target = contract;
        if (c.noBreed)
            target.Breed = nullptr;
        // A refused order returns an empty id and stores no order.
        EXPECT_EQ(account.PlaceOrder(SIM_BUY, SIM_OPEN, c.volume, c.type, target, c.price), "");
        EXPECT_EQ(listener.messages, std::vector<std::string>{c.text});
        std::vector<SimOrder*> orders;
        account.Batch->GetOrders(orders);
        EXPECT_TRUE(orders.empty());
        EXPECT_DOUBLE_EQ(account.Available, c.available);
        EXPECT_DOUBLE_EQ(account.FrozenMargin, 0);
        EXPECT_DOUBLE_EQ(account.FrozenFee, 0);
        account.RemoveListener(&listener);
    }
}

TEST_F(SimAccountTest, MarginAndFeeAreFrozenAtEntry)
{
    RecordingListener listener;
    CSimAccount account;
    account.AddListener(&listener);
    account.NewBatch();
    QuoteAt(3500);
    // Margin is taken at the last price 3500, not the order price 3400: 1 x 3500 x 0.1 x 10 =
    // 3500. 3600 minus 3500 leaves exactly the reserve.
    account.Available = 3600;  // margin 3500 + 100 just fits
    std::string id = account.PlaceOrder(SIM_BUY, SIM_OPEN, 1, SIM_LIMIT, contract, 3400);
    EXPECT_EQ(id.size(), 36u);
    EXPECT_NEAR(account.FrozenMargin, 3500, 1e-9);
    EXPECT_NEAR(account.FrozenFee, 3.5, 1e-9);
    // 3600 - 3500 margin - 3.5 fee = 96.5; the fee is taken even though the funds check did not
    // count it.
    EXPECT_NEAR(account.Available, 100 - 3.5, 1e-9) << "the fee is not part of the money test";
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0], "报单成功:rb1901 价格:3400  数量:1 买入开仓");

    account.Available = 1e6;
    account.PlaceOrder(SIM_SELL, SIM_OPEN, 2, SIM_LIMIT, contract, 3600);
    EXPECT_NEAR(account.FrozenFee, 3.5 + 7, 1e-9) << "a rate of 0.0001 on 3500 x 10 is 3.5 a unit";
    std::vector<SimOrder*> orders;
    account.Batch->GetOrders(orders);
    ASSERT_EQ(orders.size(), 2u);
    // orders[1] is the two-unit order, so an order's Margin and Fee hold per-unit amounts, while
    // the account totals rose by 7.
    EXPECT_NEAR(orders[1]->Margin, 3500, 1e-9);
    EXPECT_NEAR(orders[1]->Fee, 3.5, 1e-9);
    EXPECT_EQ(orders[1]->Account, &account);
    EXPECT_EQ(listener.messages[1], "报单成功:rb1901 价格:3600  数量:2 卖出开仓");
}

TEST_F(SimAccountTest, FeeAmountPerUnitCloseWithoutMarginAndPriceDecimals)
{
    // Fee type 0 charges a fixed 5 per unit. Two decimals make the message print the price as
    // 3600.50.
    centre.breed.FeeType = 0;
    centre.breed.Fee = 5;
    centre.breed.Decimals = 2;
    centre.breed.Tick = 0.01;
    RecordingListener listener;
    CSimAccount account;
    account.AddListener(&listener);
    account.NewBatch();
    // Opens a unit to close; the messages are then cleared so only the close is checked.
    account.PlaceOrder(SIM_BUY, SIM_OPEN, 1, SIM_IMMEDIATE, contract, 3500);
    listener.messages.clear();
    double available = account.Available;
    QuoteAt(3500);
    account.PlaceOrder(SIM_SELL, SIM_CLOSE, 1, SIM_LIMIT, contract, 3600.5);
    EXPECT_EQ(listener.messages, std::vector<std::string>{"报单成功:rb1901 价格:3600.50  数量:1 卖出平仓"});
    // A close freezes no margin; only its fee leaves Available.
    EXPECT_NEAR(account.FrozenMargin, 0, 1e-9);
    EXPECT_NEAR(account.FrozenFee, 5, 1e-9);
    EXPECT_NEAR(account.Available, available - 5, 1e-9);
}

TEST_F(SimAccountTest, ImmediateOrderOutsideHoursWithoutQuoteUsesItsOwnPrice)
{
    centre.tradingTime = false;
    CSimAccount account;
    account.NewBatch();
    std::string id = account.PlaceOrder(SIM_BUY, SIM_OPEN, 2, SIM_IMMEDIATE, contract, 3510);
    ASSERT_FALSE(id.empty());
    std::vector<SimOrder*> orders;
    account.Batch->GetOrders(orders);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->Status, SIM_FILLED);
    // With no quote, margin uses the order's own price: 3510 x 0.1 x 10.
    EXPECT_NEAR(orders[0]->Margin, 3510, 1e-9);
    EXPECT_EQ(orders[0]->TradingDay, 0);
}

TEST_F(SimAccountTest, ClosedBatchKeepsMoneyAndFillsAcrossRuns)
{
    // A tick of 0.25 makes 3600.25 a valid price.
    centre.breed.Tick = 0.25;
    {
        CSimAccount account;
        account.NewBatch();
        account.PlaceOrder(SIM_BUY, SIM_OPEN, 2, SIM_IMMEDIATE, contract, 3500);
        DC_ContractQuote q = TradeCentre::Quote(contract, 3600.25, 3600, 5, 3601, 5, 1);
        // The quote is sent straight to the batch core, so the position is marked at 3600.25.
        account.Batch->Core().OnQuote(0, &q);
        centre.serverTime = 1543802520;  // 10:02:00
        // The close fills at the last price 3600.25, and its fee is 0.0001 x 3600.25 x 10 =
        // 3.60025 per unit.
        account.CloseBatch();
        EXPECT_EQ(account.Batch, nullptr);
        // Open fee 2 x 3.5, close fee 2 x 3.60025, profit 2 x 100.25 x 10.
        EXPECT_NEAR(account.Equity, 1000000 - 7 - 7.2005 + 2005, 1e-6);

        QueryResult batches = Read(account, "select id,createtime from batch");
        ASSERT_EQ(batches["id"], std::vector<std::string>{"1"});
        // 19 characters is the length of a YYYY-MM-DD HH:MM:SS time.
        EXPECT_EQ(batches["createtime"].front().size(), 19u);
        QueryResult matches = Read(account, "select matchtime,buysell,entryexit,vol,price from match order by id");
        EXPECT_EQ(matches["matchtime"], (std::vector<std::string>{"2018-12-03 10:00:00", "2018-12-03 10:02:00"}));
        // A buy that opens is stored as 1/1 and the sell that closes as 2/2.
        EXPECT_EQ(matches["buysell"], (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(matches["entryexit"], (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(matches["vol"], (std::vector<std::string>{"2", "2"}));
        EXPECT_EQ(matches["price"], (std::vector<std::string>{"3500", "3600.25"}));
        // Equity 1001990.7995 is stored as 1001990.8; the money column is numeric(20, 2), and the
        // next start reads back this rounded figure.
        EXPECT_EQ(Read(account, "select money from account")["money"], std::vector<std::string>{"1001990.8"});
    }
    CSimAccount again;
    EXPECT_NEAR(again.Equity, 1001990.80, 1e-9);
    EXPECT_NEAR(again.Available, 1001990.80, 1e-9);
    again.NewBatch();
    // An empty batch adds no batch row.
    again.CloseBatch();
    EXPECT_EQ(Read(again, "select count(*) n from batch")["n"], std::vector<std::string>{"1"})
        << "a batch without orders writes only the money";
}

// Killed with a position open: the restart shows the money the panel showed
// after the fill (the position valued at the market's last price, not at the
// fill price) and books the close of the position at that price.
TEST_F(SimAccountTest, RestartAfterAKillShowsTheEquityAndClosesWhatWasHeld)
{
    double shown = 0;
    {
        CSimAccount account;
        account.NewBatch();
        centre.SetSnapshot(TradeCentre::Quote(contract, 3500, 3480, 5, 3520, 5, 1));
        // A limit buy at the ask 3520 fills at once.
        account.PlaceOrder(SIM_BUY, SIM_OPEN, 2, SIM_LIMIT, contract, 3520);
        // Margin comes from the last price 3500, not the fill price 3520.
        ASSERT_EQ(account.Margin, 2 * 3500.0);
        shown = account.Equity;
        // Fee 2 x 3.5; the two units bought at 3520 stand at 3500.
        EXPECT_NEAR(shown, 1000000 - 7 - 2 * 20 * 10, 1e-6);
        // Killed: nothing after this reaches the file.
        account.Database().Close();
    }
    CSimAccount restarted;
    // The restart gets back the figure shown before the kill, within half a cent of the
    // two-decimal storage. So the close booked at 3500 adds no fee or profit beyond what the mark
    // at 3500 already counted.
    EXPECT_NEAR(restarted.Available, shown, 0.005);
    QueryResult matches = Read(restarted, "select matchtime,buysell,entryexit,vol,price from match order by id");
    EXPECT_EQ(matches["buysell"], (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(matches["entryexit"], (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(matches["vol"], (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(matches["price"], (std::vector<std::string>{"3520", "3500"}));
    EXPECT_EQ(matches["matchtime"], (std::vector<std::string>{"2018-12-03 10:00:00", "2018-12-03 10:00:00"}));
    EXPECT_EQ(Read(restarted, "select createtime from batch")["createtime"],
              std::vector<std::string>{"2018-12-03 10:00:00"});
    // The pending closes are cleared once booked, and a third start adds no more fills.
    EXPECT_EQ(Read(restarted, "select count(*) n from pendingclose")["n"], std::vector<std::string>{"0"});
    CSimAccount again;
    EXPECT_EQ(Read(again, "select count(*) n from match")["n"], std::vector<std::string>{"2"})
        << "the closes are booked once";
}

// A market replay's start closes the live positions after it has set the
// server clock to the replayed day, and its stop closes the replay's
// positions before the clock comes back: the closing fills carry the real
// moment they were made, and so does the close a restart books for a
// program killed in the replay. A fill of the replay itself keeps the
// replay's time.
TEST_F(SimAccountTest, ClosingFillsCarryTheRealMomentTheyWereMade)
{
    // Fixed instants: the live clock, the real moment of the closes, and the replayed day.
    const std::int64_t live = 1543802400;      // 2018-12-03 10:00:00
    const std::int64_t closing = 1543802518;   // 2018-12-03 10:01:58
    const std::int64_t replayed = 1462845600;  // 2016-05-10 10:00:00
    struct Case {
        const char* name;
        bool openedInTheReplay;
        bool killed;
        std::vector<std::string> times;  // the open's, the close's
    };
    const Case cases[] = {
        {"the replay's start closes a live position", false, false,
         {"2018-12-03 10:00:00", "2018-12-03 10:01:58"}},
        {"the replay's stop closes a replay position", true, false, {"2016-05-10 10:00:00", "2018-12-03 10:01:58"}},
        {"killed in the replay and restarted", true, true, {"2016-05-10 10:00:00", "2018-12-03 10:01:58"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so earlier fills do not mix in.
        fs::remove_all(DbFile().parent_path());
        centre.serverTime = c.openedInTheReplay ? replayed : live;
        // While the replay runs, the real clock already reads the closing moment, so the open fill
        // shows that server time takes fills and real time takes closes.
        centre.realTime = c.openedInTheReplay ? closing : live;
        centre.SetSnapshot(TradeCentre::Quote(contract, 3500, 3499, 5, 3501, 5, 1));
        {
            CSimAccount account;
            account.NewBatch();
            ASSERT_FALSE(account.PlaceOrder(SIM_BUY, SIM_OPEN, 2, SIM_LIMIT, contract, 3501).empty());
            // The clocks move as the replay moves them before the batch is closed or the process
            // dies.
            centre.serverTime = replayed;
            centre.realTime = closing;
            if (c.killed)
                account.Database().Close();
            else
                account.CloseBatch();
        }
        CSimAccount after;
        QueryResult matches = Read(after, "select matchtime,entryexit from match order by id");
        EXPECT_EQ(matches["entryexit"], (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(matches["matchtime"], c.times);
        if (c.killed) {
            // After a kill, the batch row written at restart carries the real clock.
            EXPECT_EQ(Read(after, "select createtime from batch")["createtime"],
                      std::vector<std::string>{"2018-12-03 10:01:58"});
        }
    }
}

// A folder in which nothing can be renamed: chmod for a user, the immutable
// flag for root. Answers false when neither holds the file in place.
bool PinFolder(const fs::path& folder, bool pin)
{
    // Unpin clears the immutable flag, ignoring errors, and gives the owner full rights again.
    if (!pin) {
        std::system(("chattr -i '" + folder.string() + "' 2>/dev/null").c_str());
        fs::permissions(folder, fs::perms::owner_all);
        return true;
    }
    // Without write permission on the folder, a normal user cannot rename entries in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path probe = folder / "probe";
    // Tries to rename the file away and back; true only if both renames worked.
    auto movable = [&] {
        std::error_code ec;
        fs::rename(folder / "simtrade", probe, ec);
        if (ec)
            return false;
        fs::rename(probe, folder / "simtrade", ec);
        return true;
    };
    // The permissions were enough, so no flag is needed.
    if (!movable())
        return true;
    // Root ignores permissions, so the immutable flag is tried; if the file can still move, the
    // folder cannot be pinned here.
    std::system(("chattr +i '" + folder.string() + "' 2>/dev/null").c_str());
    return !movable();
}

TEST_F(SimAccountTest, UnreadableDatabaseThatCannotBeMovedStopsTradingAndSaysWhere)
{
    fs::create_directories(DbFile().parent_path());
    const std::string noise(4096, 'x');
    // 4096 bytes of text that SQLite cannot open as a database.
    std::ofstream(DbFile(), std::ios::binary) << noise;
    struct Unpin {
        fs::path folder;
        ~Unpin() { PinFolder(folder, false); }
    } unpin{DbFile().parent_path()};
    if (!PinFolder(DbFile().parent_path(), true))
        GTEST_SKIP() << "no way to keep the file from being moved here";
    {
        CSimAccount account;
        RecordingListener listener;
        account.AddListener(&listener);
        ASSERT_EQ(errorBoxes.size(), 1u);
        // The reported path uses backslashes.
        EXPECT_NE(errorBoxes[0].find("simtrade\\simtrade"), std::string::npos) << errorBoxes[0];
        EXPECT_NE(errorBoxes[0].find("不是数据库文件"), std::string::npos) << errorBoxes[0];
        account.NewBatch();
        QuoteAt(3500);
        // Because the file can neither be read nor moved aside, the account refuses every order
        // and says why in the message.
        EXPECT_TRUE(account.PlaceOrder(SIM_BUY, SIM_OPEN, 1, SIM_LIMIT, contract, 3500).empty());
        ASSERT_EQ(listener.messages.size(), 1u);
        EXPECT_EQ(listener.messages[0].rfind("报单失败: 账户数据文件无法读取(不是数据库文件,无法移开):", 0), 0u)
            << listener.messages[0];
        std::vector<SimOrder*> orders;
        account.Batch->GetOrders(orders);
        EXPECT_TRUE(orders.empty());
        account.CloseBatch();
        account.RemoveListener(&listener);
    }
    // Nothing rewrote or truncated the unreadable file.
    EXPECT_EQ(TestProgramDir::ReadFile(DbFile()), noise) << "the file is left as it was";
}

TEST_F(SimAccountTest, NewBatchStartsFromTheEquity)
{
    CSimAccount account;
    account.NewBatch();
    account.PlaceOrder(SIM_BUY, SIM_OPEN, 1, SIM_IMMEDIATE, contract, 3500);
    DC_ContractQuote q = TradeCentre::Quote(contract, 3550, 3549, 5, 3551, 5, 1);
    account.Batch->Core().OnQuote(0, &q);
    // Equity includes the open position's floating profit at 3550.
    double equity = account.Equity;
    // A second NewBatch without CloseBatch starts fresh from that equity.
    account.NewBatch();
    EXPECT_DOUBLE_EQ(account.Available, equity);
    EXPECT_DOUBLE_EQ(account.Margin, 0);
    EXPECT_DOUBLE_EQ(account.Fees, 0);
    EXPECT_DOUBLE_EQ(account.FloatProfit, 0);
    EXPECT_DOUBLE_EQ(account.CloseProfit, 0);
    std::vector<SimPosition> positions;
    account.Batch->GetPositions(positions);
    EXPECT_TRUE(positions.empty());
}

struct StartFileCase {
    const char* name;
    // An empty content string gives a zero-byte file.
    std::string content;  // bytes of the file found at start; "sql:" runs SQL instead
    bool keptAside;
};

// Whatever a start finds (an empty file, a first start that died half-way,
// bytes that are no database) the account opens with its defaults and can
// trade and store; a file that is no database is kept beside the new one.
TEST_F(SimAccountTest, StartFileIsCompletedOrKeptAside)
{
    std::string noise(4096, '\0');
    // Bytes derived from their index, the same on every run, so the kept copy can be compared
    // exactly.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const StartFileCase cases[] = {
        {"EmptyFile", "", false},
        {"NoTables", "sql:pragma user_version=1", false},
        {"AccountTableWithoutItsRow",
         "sql:create table account(id  integer PRIMARY KEY autoincrement,name varchar(50),money numeric(20, 2),"
         "createtime datetime)",
         false},
        {"RandomBytes", noise, true},
    };
    for (const StartFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(DbFile().parent_path());
        fs::create_directories(DbFile().parent_path());
        // The text after the four-character prefix runs as SQL, leaving a real database in a
        // half-built state.
        if (c.content.rfind("sql:", 0) == 0) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(DbFile().c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, c.content.c_str() + 4, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            std::ofstream(DbFile(), std::ios::binary) << c.content;
        }
        // Cleared so the count below only covers this start.
        errorBoxes.clear();
        {
            CSimAccount account;
            EXPECT_EQ(account.Name, "模拟账号A");
            EXPECT_DOUBLE_EQ(account.Available, 1000000);
            account.NewBatch();
            account.PlaceOrder(SIM_BUY, SIM_OPEN, 1, SIM_IMMEDIATE, contract, 3500);
            account.CloseBatch();
            // The open plus the close that CloseBatch books.
            EXPECT_EQ(Read(account, "select count(*) n from match")["n"], std::vector<std::string>{"2"});
        }
        std::vector<fs::path> kept;
        // Files kept aside have .bad- in their name, and the error box names that file.
        for (const auto& entry : fs::directory_iterator(DbFile().parent_path()))
            if (entry.path().filename().string().find(".bad-") != std::string::npos)
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), c.keptAside ? 1u : 0u);
        ASSERT_EQ(errorBoxes.size(), c.keptAside ? 1u : 0u);
        if (c.keptAside) {
            EXPECT_EQ(TestProgramDir::ReadFile(kept[0]), c.content);
            EXPECT_NE(errorBoxes[0].find(kept[0].filename().string()), std::string::npos) << errorBoxes[0];
        }
        CSimAccount again;
        // Opening and closing fees of 3.5 each, with no profit between them.
        EXPECT_DOUBLE_EQ(again.Available, 1000000 - 2 * 3.5) << "the next start reads what was stored";
    }
}

TEST_F(SimAccountTest, DatabaseThatCannotBeCreatedIsReported)
{
    // A file where the user folder belongs makes the folder, and so the database, impossible to
    // create.
    std::ofstream(fs::path(dir.path()) / "user") << "a file where the folder should be";
    CSimAccount account;
    // 14 is SQLite's SQLITE_CANTOPEN code.
    EXPECT_EQ(errorBoxes, std::vector<std::string>{"获取账户数据失败:错误码14"});
    EXPECT_FALSE(account.Database().IsOpen());
    EXPECT_EQ(account.Name, "UnKown");
    EXPECT_DOUBLE_EQ(account.Available, 0);
    QueryResult result;
    // Without an open database, Query and InsertAndGetId return -1, and the batch calls still run.
    EXPECT_EQ(account.Database().Query("select 1", result), -1);
    EXPECT_EQ(account.Database().InsertAndGetId("insert into batch(createtime) values ('x')", "batch"), -1);
    account.NewBatch();
    account.CloseBatch();
}

TEST_F(SimAccountTest, ProgramFolderWithChineseNameHoldsTheDatabase)
{
    fs::path folder = fs::path(dir.path()) / u8"模拟 交易";
    fs::create_directories(folder);
    // The program folder comes from this variable; the name has a space and non-ASCII characters.
    setenv("WQ_PROGRAM_DIR", folder.string().c_str(), 1);
    {
        CSimAccount account;
        EXPECT_TRUE(account.Database().IsOpen());
        EXPECT_EQ(account.Name, "模拟账号A");
    }
    EXPECT_TRUE(fs::is_regular_file(folder / "user" / "simtrade" / "simtrade"));
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(SimAccountTest, QueryCollectsColumnsAndRefusesUnknownTables)
{
    CSimAccount account;
    SimTradeDb& db = account.Database();
    QueryResult result;
    // Bound values come back as data rather than being run as SQL. A null becomes an empty string,
    // and an integer is returned as text.
    EXPECT_EQ(db.Query("select ? a, ? b union all select 'x', null", result, {SqlValue(std::string("'; drop table account; --")), SqlValue(2LL)}), 0);
    EXPECT_EQ(result["a"], (std::vector<std::string>{"'; drop table account; --", "x"}));
    EXPECT_EQ(result["b"], (std::vector<std::string>{"2", ""}));
    // The first batch row gets id 1.
    EXPECT_EQ(db.InsertAndGetId("insert into batch(createtime) values ('2018-01-01 00:00:00')", "batch"), 1);
    // A table name that is not one of the account's tables is refused with -1 before anything
    // runs, and the match table is still there afterwards.
    EXPECT_EQ(db.InsertAndGetId("select 1", "account; drop table match"), -1);
    EXPECT_EQ(Read(account, "select count(*) n from match")["n"], std::vector<std::string>{"0"});
}

}  // namespace
