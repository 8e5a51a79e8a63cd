// A trading program killed at any moment loses nothing it reported: every
// fill it showed is in the database, and the restart shows the money the
// panel showed after the last fill. The restart books the closes of what was
// held at the prices stored with that money, so that the batch reads as an
// orderly exit at that moment would have left it. An orderly exit closes the
// positions and stores the same money.
//
// The helper is held still where the test kills it: once the panel showed the
// money for the last fill, or between a fill's report and that money, so each
// kind of kill is made, and checked, on every run.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/common/TestProgramDir.h"
#include "tests/trade/TradeCentre.h"

namespace {

constexpr double kStartMoney = 1000000;
constexpr double kFeePerUnit = 1.37;  // the helper's breed
constexpr double kUnit = 10;
constexpr auto kRunTimeout = std::chrono::seconds(30);

struct FillRow {
    int direction;
    int offset;
    int volume;
    long long milliPrice;
    auto Tie() const { return std::tie(direction, offset, volume, milliPrice); }
    bool operator<(const FillRow& o) const { return Tie() < o.Tie(); }
    bool operator==(const FillRow& o) const { return Tie() == o.Tie(); }
};

// The helper's standard output, read line by line as it comes.
class HelperRun {
public:
    // stop: where the helper holds still for the kill ("F3", "E3"), or empty.
    HelperRun(unsigned seed, int quoteLimit, const std::string& stop = std::string())
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::string seedText = std::to_string(seed);
            std::string limitText = std::to_string(quoteLimit);
            execl(WQ_TRADE_DURABILITY_HELPER, WQ_TRADE_DURABILITY_HELPER, seedText.c_str(), limitText.c_str(),
                  stop.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_fd = fds[0];
    }
    HelperRun(const HelperRun&) = delete;
    HelperRun& operator=(const HelperRun&) = delete;
    ~HelperRun()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Started() const { return m_pid > 0 && m_fd >= 0; }

    // Reads until the predicate holds for the lines so far, the output ends or
    // the deadline passes.
    template <typename Done>
    bool ReadUntil(Done done, std::chrono::steady_clock::time_point deadline)
    {
        while (!done(lines)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = read(m_fd, buffer, sizeof(buffer));
            if (n <= 0)
                return done(lines);
            m_partial.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
                lines.push_back(m_partial.substr(0, end));
                m_partial.erase(0, end + 1);
            }
        }
        return true;
    }
    // Kills the helper and collects what it had written before it died.
    void Kill()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        ReadUntil([](const std::vector<std::string>&) { return false; },
                  std::chrono::steady_clock::now() + kRunTimeout);
    }
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<FillRow> Fills() const
    {
        std::vector<FillRow> fills;
        for (const std::string& line : lines) {
            std::istringstream in(line);
            std::string tag;
            FillRow row{};
            double price = 0;
            if (in >> tag >> row.direction >> row.offset >> row.volume >> price && tag == "F") {
                row.milliPrice = std::llround(price * 1000);
                fills.push_back(row);
            }
        }
        return fills;
    }

    // The money the panel showed after the last reported fill and any time
    // later ("E" lines); empty when the program died before showing it.
    std::vector<double> ShownAfterLastFill() const
    {
        std::vector<double> shown;
        for (const std::string& line : lines) {
            if (line.rfind("F ", 0) == 0)
                shown.clear();
            else if (line.rfind("E ", 0) == 0)
                shown.push_back(std::atof(line.c_str() + 2));
        }
        return shown;
    }

    // The last price of the quote being matched when the last fill came.
    double MarkOfLastFill() const
    {
        double mark = 0;
        double quoted = 0;
        for (const std::string& line : lines) {
            if (line.rfind("Q ", 0) == 0)
                quoted = std::atof(line.c_str() + 2);
            else if (line.rfind("F ", 0) == 0)
                mark = quoted;
        }
        return mark;
    }

    std::vector<std::string> lines;

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_partial;
};

// What the database holds after a run.
struct Stored {
    bool readable = false;
    double money = kStartMoney;
    long long lastMatchId = 0;
    long long batches = 0;
    std::vector<FillRow> newFills;  // match rows after the given id, in id order
};

Stored ReadDatabase(const std::filesystem::path& file, long long afterMatchId)
{
    Stored stored;
    stored.lastMatchId = afterMatchId;
    sqlite3* db = nullptr;
    if (!std::filesystem::exists(file) || sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return stored;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select money from account where id=1", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        stored.readable = true;
        stored.money = sqlite3_column_double(stmt, 0);
    }
    sqlite3_finalize(stmt);
    if (sqlite3_prepare_v2(db, "select id,buysell,entryexit,vol,price from match where id>? order by id", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(stmt, 1, afterMatchId);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            stored.lastMatchId = sqlite3_column_int64(stmt, 0);
            stored.newFills.push_back({sqlite3_column_int(stmt, 1), sqlite3_column_int(stmt, 2),
                                       sqlite3_column_int(stmt, 3), std::llround(sqlite3_column_double(stmt, 4) * 1000)});
        }
    }
    sqlite3_finalize(stmt);
    if (sqlite3_prepare_v2(db, "select count(*) from batch", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        stored.batches = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return stored;
}

// Money after the fills of one run, with what is still held valued at last.
struct Replay {
    double cash = 0;
    int longVolume = 0;
    double longPrice = 0;
    int shortVolume = 0;
    double shortPrice = 0;

    explicit Replay(double start) : cash(start) {}
    // Closes booked by a restart carry no fee: the money stored before the
    // kill comes before closing fees, as an exit's does.
    void Apply(const FillRow& fill, bool feeCharged = true)
    {
        double price = fill.milliPrice / 1000.0;
        int v = fill.volume;
        if (feeCharged)
            cash -= kFeePerUnit * v;
        if (fill.offset == 1 && fill.direction == 1) {
            longPrice = (longPrice * longVolume + price * v) / (longVolume + v);
            longVolume += v;
        } else if (fill.offset == 1) {
            shortPrice = (shortPrice * shortVolume + price * v) / (shortVolume + v);
            shortVolume += v;
        } else if (fill.direction == 2) {
            cash += (price - longPrice) * v * kUnit;
            longVolume -= v;
        } else {
            cash += (shortPrice - price) * v * kUnit;
            shortVolume -= v;
        }
    }
    double At(double last) const
    {
        return cash + (last - longPrice) * longVolume * kUnit + (shortPrice - last) * shortVolume * kUnit;
    }
};

// Every reported fill is stored; at most the one being reported when the
// program died is stored without having been reported.
void ExpectReportedFillsStored(std::vector<FillRow> reported, std::vector<FillRow> stored)
{
    std::sort(reported.begin(), reported.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_TRUE(std::includes(stored.begin(), stored.end(), reported.begin(), reported.end()))
        << reported.size() << " reported, " << stored.size() << " stored";
    EXPECT_LE(stored.size(), reported.size() + 1);
}

// Where the helper dies: while it starts (opening or making the database,
// or wherever the kill lands), held right after the last fill was reported,
// or held once the money for the last fill was shown.
enum class KillPoint { Starting, AfterFill, AfterShownMoney };

struct KilledRun {
    KilledRun(unsigned seed, const std::string& stop, double before) : helper(seed, -1, stop), moneyBefore(before) {}
    HelperRun helper;
    std::vector<FillRow> reported;
    Stored stored;
    double restarted = 0;
    double moneyBefore;  // what the run started with
};

// One database killed and restarted run after run: each run starts from what
// the restart before it left.
class TradeDurabilityTest : public ::testing::Test {
protected:
    // Runs the helper to the kill point, kills it and restarts the account
    // in the same program folder, checking what holds at any kill point.
    std::unique_ptr<KilledRun> KillAndRestart(KillPoint point, int fills)
    {
        const char* stop = point == KillPoint::AfterFill ? "F" : point == KillPoint::AfterShownMoney ? "E" : "";
        const std::string stopText = *stop ? stop + std::to_string(fills) : std::string();
        auto run = std::make_unique<KilledRun>(++m_seed, stopText, m_money);
        HelperRun& helper = run->helper;
        EXPECT_TRUE(helper.Started());
        const size_t target = static_cast<size_t>(fills);
        EXPECT_TRUE(helper.ReadUntil(
            [&](const std::vector<std::string>& lines) {
                if (point == KillPoint::Starting)
                    return !lines.empty();
                if (helper.Fills().size() < target)
                    return false;
                return point == KillPoint::AfterFill || !helper.ShownAfterLastFill().empty();
            },
            std::chrono::steady_clock::now() + kRunTimeout))
            << "the helper did not come to " << stopText;
        helper.Kill();
        run->reported = helper.Fills();
        run->stored = ReadDatabase(File(), m_lastMatchId);
        const Stored& stored = run->stored;
        ExpectReportedFillsStored(run->reported, stored.newFills);
        if (!stored.readable) {
            EXPECT_TRUE(stored.newFills.empty());
            return run;
        }
        // The restart: the account opens the database as the program does.
        {
            TradeCentre centre;
            CSimAccount account;
            CSimAccount::ErrorBox() = nullptr;
            run->restarted = account.Available;
        }
        Stored closed = ReadDatabase(File(), stored.lastMatchId);
        EXPECT_NEAR(closed.money, stored.money, 1e-9) << "the restart keeps the money";
        EXPECT_NEAR(run->restarted, stored.money, 0.006);
        Replay replay(m_money);
        for (const FillRow& fill : stored.newFills)
            replay.Apply(fill);
        for (const FillRow& fill : closed.newFills) {
            EXPECT_EQ(fill.offset, 2) << "the restart only closes";
            replay.Apply(fill, false);
        }
        EXPECT_EQ(replay.longVolume, 0) << "the restart closes every long unit";
        EXPECT_EQ(replay.shortVolume, 0) << "the restart closes every short unit";
        EXPECT_NEAR(replay.cash, stored.money, 0.006) << "the money is what closing at the stored prices leaves";
        EXPECT_EQ(closed.batches, m_batches + (stored.newFills.empty() ? 0 : 1)) << "one batch row per run with fills";
        m_money = closed.money;
        m_lastMatchId = closed.lastMatchId;
        m_batches = closed.batches;
        return run;
    }

    std::filesystem::path File() const
    {
        return std::filesystem::path(m_dir.path()) / "user" / "simtrade" / "simtrade";
    }
    int RandomFills() { return std::uniform_int_distribution<int>(1, 12)(m_random); }

    TestProgramDir m_dir;
    std::mt19937 m_random{14};
    unsigned m_seed = 0;
    double m_money = kStartMoney;
    long long m_lastMatchId = 0;
    long long m_batches = 0;
};

TEST_F(TradeDurabilityTest, KilledOnceTheMoneyOfTheLastFillShowsRestartsWithThatMoney)
{
    for (int i = 0; i < 10; ++i) {
        const int fills = RandomFills();
        SCOPED_TRACE("run " + std::to_string(i) + ", killed once the money of fill " + std::to_string(fills) + " showed");
        std::unique_ptr<KilledRun> run = KillAndRestart(KillPoint::AfterShownMoney, fills);
        ASSERT_GE(run->reported.size(), static_cast<size_t>(fills));
        ASSERT_EQ(run->stored.newFills.size(), run->reported.size()) << "the fills shown are stored, no more";
        const std::vector<double> shown = run->helper.ShownAfterLastFill();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NEAR(run->restarted, shown.front(), 0.006) << std::fixed << "the panel showed " << shown.front();
    }
}

TEST_F(TradeDurabilityTest, KilledBetweenAFillAndItsMoneyRestartsWithTheMoneyOfThatFill)
{
    for (int i = 0; i < 10; ++i) {
        const int fills = RandomFills();
        SCOPED_TRACE("run " + std::to_string(i) + ", killed right after fill " + std::to_string(fills));
        std::unique_ptr<KilledRun> run = KillAndRestart(KillPoint::AfterFill, fills);
        ASSERT_EQ(run->reported.size(), static_cast<size_t>(fills));
        ASSERT_EQ(run->stored.newFills.size(), run->reported.size()) << "a fill is stored before it is reported";
        EXPECT_TRUE(run->helper.ShownAfterLastFill().empty());
        // The money the panel was about to show: the fills so far, with what
        // is held valued at the quote being matched.
        Replay replay(run->moneyBefore);
        for (const FillRow& fill : run->reported)
            replay.Apply(fill);
        const double mark = run->helper.MarkOfLastFill();
        EXPECT_NEAR(run->restarted, replay.At(mark), 0.006) << std::fixed << "valued at " << mark;
    }
}

TEST_F(TradeDurabilityTest, KilledWhileStartingLosesNothingAndAnOrderlyExitStoresEverything)
{
    // Kills that land wherever the start has come, between runs that leave
    // fills, held positions and money behind.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        const KillPoint point = i % 3 == 0 ? KillPoint::Starting : i % 3 == 1 ? KillPoint::AfterFill
                                                                               : KillPoint::AfterShownMoney;
        KillAndRestart(point, RandomFills());
    }

    // An orderly exit closes every position at its last price and stores it all.
    HelperRun helper(99, 400);
    ASSERT_TRUE(helper.Started());
    ASSERT_TRUE(helper.ReadUntil([](const std::vector<std::string>& lines) { return !lines.empty() && lines.back() == "DONE"; },
                                 std::chrono::steady_clock::now() + kRunTimeout));
    EXPECT_EQ(helper.Wait(), 0);
    Stored stored = ReadDatabase(File(), m_lastMatchId);
    std::vector<FillRow> reported = helper.Fills();
    std::sort(reported.begin(), reported.end());
    std::vector<FillRow> rows = stored.newFills;
    std::sort(rows.begin(), rows.end());
    EXPECT_TRUE(rows.size() == reported.size() && std::equal(rows.begin(), rows.end(), reported.begin()));
    Replay replay(m_money);
    for (const FillRow& fill : stored.newFills)
        replay.Apply(fill);
    EXPECT_EQ(replay.longVolume + replay.shortVolume, 0);
    EXPECT_NEAR(stored.money, replay.cash, 0.006);
    EXPECT_EQ(stored.batches, m_batches + 1);
}

}  // namespace
