// What the note over a chart says: a missing day only on the chart whose own
// bars miss it, and a refused history as the lapsed login it is, with the
// login offered again when the user asked for the chart.
#include <gtest/gtest.h>

#include <atomic>

#include "include/DC_Period.h"
#include "include/ILoginRenewal.h"
#include "include/InstalledService.h"
#include "tests/quotes/ChartCtrlFixture.h"

namespace {

bool NoteShown(const CCChartCtrl& ctrl)
{
    return ctrl.LoadNote().GetSafeHwnd() && (ctrl.LoadNote().GetStyle() & WS_VISIBLE);
}

CString NoteText(const CCChartCtrl& ctrl)
{
    CString text;
    ctrl.LoadNote().GetWindowText(text);
    return text;
}

// The program's side as a chart reaches it: whether the login lapsed, and
// the offers of the login dialog.
class LoginRenewalStandIn : public ILoginRenewal {
public:
    bool LoginLapsed() override
    {
        ++asked;
        return lapsed.load();
    }
    void OfferLogin() override { ++offers; }
    unsigned Logins() override { return 0; }
    unsigned WebLogins() override { return 0; }

    std::atomic<bool> lapsed{true};
    std::atomic<int> asked{0};
    std::atomic<int> offers{0};
};

class ChartNotes : public ChartCtrlFixture {
protected:
    void SetUp() override
    {
        ChartCtrlFixture::SetUp();
        before = InstalledService<ILoginRenewal>::Get();
        InstalledService<ILoginRenewal>::Install(&renewal);
    }
    void TearDown() override
    {
        ChartCtrlFixture::TearDown();
        InstalledService<ILoginRenewal>::Install(before);
    }
    // The chart opened while the centre holds its history without the day.
    void OpenWithTheDayMissing()
    {
        market.MakeDailyBars(150);
        market.async = true;
        market.deliverFlag = DC_BARS_DAY_MISSING;
        ASSERT_TRUE(CreateCtrl());
        ctrl.SetContract(&Cu());
        ctrl.RecreateChart();
        market.Join();
        ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 150 && NoteShown(ctrl); }));
        ASSERT_EQ(NoteText(ctrl), CString(CChartLoadNote::kDayMissingText));
    }

    LoginRenewalStandIn renewal;
    ILoginRenewal* before = nullptr;
};

// The chart of another period or contract that the centre holds whole (its
// bars come at once) is a new chart: the note of the one before is not its.
TEST_F(ChartNotes, TheDayMissingNoteGoesWithASwitchOfPeriodOrContract)
{
    struct Switch {
        const char* what;
        bool period;
    };
    for (const Switch& s : {Switch{"period", true}, Switch{"contract", false}}) {
        SCOPED_TRACE(s.what);
        OpenWithTheDayMissing();
        market.async = false;
        market.MakeDailyBars(90);
        if (s.period)
            ctrl.SetPeriod(PERIOD_WEEK, 1);
        else
            ctrl.SetContract(&market.Contract("AG2502"));
        ctrl.RecreateChart();
        ASSERT_TRUE(uitest::PumpUntil([&] { return chart() && chart()->Bars.size() == 90; }));
        uitest::Pump();  // what the answer queued is handled
        EXPECT_FALSE(ctrl.DayMissing());
        EXPECT_FALSE(NoteShown(ctrl)) << "the new chart says: " << NoteText(ctrl).GetString();
        ctrl.DestroyWindow();
        market.Join();
    }
}

// The history service refused (the login lapsed): the chart says so, not
// that a retry follows; the login is offered once for the user's request,
// no request goes out while the login is known lapsed, and the history
// comes once the user has logged in again.
TEST_F(ChartNotes, ARefusedHistoryIsToldAsTheLapsedLoginAndOffersTheLogin)
{
    market.MakeDailyBars(120);
    market.async = true;
    market.deliverFlag = DC_BARS_REFUSED;
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    market.Join();
    // The answer may come before the request marked the loading: both are
    // handled once the chart has taken the answer's message.
    EXPECT_TRUE(uitest::PumpUntil([&] { return renewal.offers.load() > 0 && !chart()->Loading; }))
        << "the user's request was refused without the login offered";
    EXPECT_EQ(renewal.offers.load(), 1);
    EXPECT_TRUE(ctrl.Refused());
    EXPECT_TRUE(NoteShown(ctrl));
    EXPECT_EQ(NoteText(ctrl), CString(CChartLoadNote::kLoginLapsedText));

    // The chart checks whether the login is back, and asks nothing meanwhile.
    const int asked = renewal.asked.load();
    ASSERT_TRUE(uitest::PumpUntil([&] { return renewal.asked.load() >= asked + 2; }, 20000));
    EXPECT_EQ(market.requests.load(), 1) << "asked again while the login is known lapsed";
    EXPECT_EQ(renewal.offers.load(), 1) << "offered again without the user asking";
    EXPECT_EQ(NoteText(ctrl), CString(CChartLoadNote::kLoginLapsedText));

    // Logged in again: the next check asks, and the history comes.
    market.deliverFlag = DC_BARS_READY;
    renewal.lapsed = false;
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 120; }, 20000));
    market.Join();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !NoteShown(ctrl); }));
    EXPECT_FALSE(ctrl.Refused());
    EXPECT_FALSE(ctrl.HistoryFailed());
}

// A chart that holds its history whole hears that the reload of a day the
// centre asked for was refused: it keeps its bars and says why the day
// does not come, and offers nothing (the user asked for nothing).
TEST_F(ChartNotes, ARefusedReloadOfTheDayIsToldAsTheLapsedLogin)
{
    OpenWithTheDayMissing();
    ctrl.OnRefused(&Cu(), true, market.bars.data(), 150);
    ASSERT_TRUE(uitest::PumpUntil([&] { return NoteText(ctrl) == CString(CChartLoadNote::kLoginLapsedText); }));
    EXPECT_TRUE(NoteShown(ctrl));
    EXPECT_EQ(chart()->Bars.size(), 150u);
    EXPECT_EQ(renewal.offers.load(), 0);
    EXPECT_FALSE(ctrl.HistoryFailed()) << "the chart asks again for history it holds";
}

}  // namespace
