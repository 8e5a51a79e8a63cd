// A trading program for the durability test: it opens the account in the
// program folder of WQ_PROGRAM_DIR, places orders and fills them against a
// seeded stream of quotes, and reports every fill on its standard output
// ("F direction offset volume price") as the panel would show it, and the
// money the panel's equity stands for ("E money": equity with the fees that
// working orders froze, which an exit gives back) whenever it changes, until
// it is killed. Before each quote it writes the quote's last price ("Q
// last"). With a quote count it stops there and exits in order ("DONE").
//
// A stop point holds the program still where a test kills it: "F<n>" right
// after the n-th fill was reported (stored, its money not yet shown), "E<n>"
// right after the money for the n-th fill was shown.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>

#include "tests/trade/TradeCentre.h"
#include "trade/OrderBatch.h"

namespace {

// Waits for the kill where the test wants the program to die.
[[noreturn]] void HoldForKill()
{
    for (;;)
        pause();
}

class FillReporter : public IAccontListener {
public:
    // stopAt: 'F' or 'E' with the fill count, or 0 to run on.
    FillReporter(char stopAt, int stopFill) : m_stopAt(stopAt), m_stopFill(stopFill) {}

    void OnMessage(std::string) override {}
    void OnAccountChanged(CSimAccount* account) override
    {
        double money;
        {
            CScopeLock lock(account->MoneyLock());
            money = account->Equity + account->FrozenFee;
        }
        if (money == m_shown)
            return;
        m_shown = money;
        std::printf("E %.4f\n", money);
        std::fflush(stdout);
        if (m_stopAt == 'E' && m_fills >= m_stopFill)
            HoldForKill();
    }
    // Called once a change of the order has been stored.
    void OnOrderChanged(SimOrder* order) override
    {
        for (const SimFill* fill : order->Fills) {
            if (!m_reported.insert(fill).second)
                continue;
            std::printf("F %d %d %d %.3f\n", order->Direction, order->Offset, fill->Volume, fill->Price);
            std::fflush(stdout);
            m_shown = -1;  // the equity after every fill is shown
            if (++m_fills == m_stopFill && m_stopAt == 'F')
                HoldForKill();
        }
    }

private:
    const char m_stopAt;
    const int m_stopFill;
    int m_fills = 0;
    std::set<const SimFill*> m_reported;
    double m_shown = -1;
};

int HeldVolume(CSimAccount& account, const DC_Contract& contract, int closingDirection)
{
    std::vector<SimOrder*> orders;
    int held = 0;
    int working = 0;
    CScopeLock core(account.Batch->Core().Lock());
    account.GetClosable(orders, held, working, closingDirection, contract);
    return held - working;
}

}  // namespace

int main(int argc, char** argv)
{
    std::printf("S\n");
    std::fflush(stdout);
    const unsigned seed = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1;
    const int quoteLimit = argc > 2 ? std::atoi(argv[2]) : -1;
    const char* stop = argc > 3 ? argv[3] : "";
    const char stopAt = (stop[0] == 'F' || stop[0] == 'E') ? stop[0] : 0;

    TradeCentre centre;
    centre.breed.FeeType = 0;  // a fixed fee per unit, so that fee sums are distinct
    centre.breed.Fee = 1.37;
    const DC_Contract contract = centre.Contract("1901");
    std::mt19937 random(seed);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    FillReporter reporter(stopAt, stopAt ? std::atoi(stop + 1) : 0);  // outlives the account: the orderly close reports too
    CSimAccount account;
    CSimAccount::ErrorBox() = nullptr;
    account.AddListener(&reporter);
    account.NewBatch();
    double last = 3500;
    for (int i = 0; quoteLimit < 0 || i < quoteLimit; ++i) {
        last = std::min(3501.0, std::max(3499.0, last + pick(-1, 1)));
        DC_ContractQuote q = TradeCentre::Quote(contract, last, last - 1, pick(1, 5), last + 1, pick(1, 5), pick(0, 6));
        std::printf("Q %.3f\n", last);
        std::fflush(stdout);
        centre.SetSnapshot(q);
        if (i % 2 == 0) {
            int direction = pick(SIM_BUY, SIM_SELL);
            int closable = HeldVolume(account, contract, direction);
            int offset = closable > 0 && pick(0, 1) ? SIM_CLOSE : SIM_OPEN;
            int volume = offset == SIM_CLOSE ? pick(1, closable) : pick(1, 3);
            account.PlaceOrder(direction, offset, volume, SIM_LIMIT, contract, last + pick(-1, 1));
        }
        {
            std::lock_guard<std::recursive_mutex> store(centre.storeLock);
            account.Batch->Core().OnQuote(0, &q);
        }
        usleep(200);
    }
    account.CloseBatch();
    account.RemoveListener(&reporter);
    std::printf("DONE\n");
    std::fflush(stdout);
    return 0;
}
