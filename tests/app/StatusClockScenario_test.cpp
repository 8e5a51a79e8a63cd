// The status bar's market clock against wqsim's: the machine's own clock is
// set back while the program lies minimised (a clock corrected, or a machine
// woken from sleep with its clock slow), and when the main window comes
// back the bar reads the service's time, not the machine's.
#include "tests/app/AppScenario.h"

#include <json/json.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "shell/ChildView.h"
#include "shell/MainFrame.h"
#include "tests/platform/ui/X11Desktop.h"

namespace {

// The machine's clock moved by hand from the real one, for a scope.
class MachineClockShift {
public:
    MachineClockShift()
    {
        SetLocalTimeSource([this] { return static_cast<LONGLONG>(std::time(nullptr)) + m_seconds.load(); });
    }
    ~MachineClockShift() { ResetLocalTimeSource(); }
    void Move(std::int64_t seconds) { m_seconds += seconds; }

private:
    std::atomic<LONGLONG> m_seconds{0};
};

// Seconds since midnight of "HH:MM:SS", or of the time of "YYYY-MM-DD HH:MM:SS".
int SecondOfDay(const std::string& text)
{
    const std::string time = text.size() > 8 ? text.substr(text.size() - 8) : text;
    int h = -1, m = -1, s = -1;
    if (std::sscanf(time.c_str(), "%d:%d:%d", &h, &m, &s) != 3)
        return -1;
    return h * 3600 + m * 60 + s;
}

std::string Hms(int second)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    return text;
}

class StatusClockScenario : public AppScenario {
protected:
    Json::Value SimState()
    {
        Json::Value reply;
        std::istringstream state(Control("/_wqsim/state"));
        std::string errors;
        Json::parseFromStream(Json::CharReaderBuilder(), state, &reply, &errors);
        return reply["data"];
    }
    int TimeRequests() { return SimState()["timeRequests"].asInt(); }
    // wqsim's market clock, seconds since its midnight.
    int SimSecond() { return SecondOfDay(SimState()["clock"].asString()); }
    // The program's market time, seconds since its midnight.
    static int ServerSecond()
    {
        const auto time = static_cast<std::time_t>(GetTickvault()->GetServerTime(true));
        std::tm local{};
        localtime_r(&time, &local);
        return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    }
};

TEST_F(StatusClockScenario, AClockSetBackWhileMinimisedIsNotShownWhenTheWindowComesBack)
{
    LoginAsDemo();
    CMainFrame* main = MainFrame();
    ASSERT_NE(main, nullptr);
    CWqStateBar& bar = MainView().m_stateBar;
    ASSERT_TRUE(WaitUntil([&] { return std::abs(SecondOfDay(bar.ShownClock().GetString()) - SimSecond()) <= 2; }))
        << "the bar does not read the service's time after the login: " << bar.ShownClock().GetString();
    const xdesk::XWindow native = xdesk::NativeOf(main);
    if (xdesk::Running())
        ASSERT_TRUE(xdesk::Minimise(native));
    else
        main->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] {
        return main->IsIconic() && (!xdesk::Running() || xdesk::WmState(native) == xdesk::kIconic);
    })) << "the main window did not go down";

    // The machine's clock is put back 19 seconds.
    MachineClockShift machine;
    const int asked = TimeRequests();
    machine.Move(-19);
    // The program's next housekeeping pass asks the time service again and
    // takes its answer.
    EXPECT_TRUE(WaitUntil([&] { return TimeRequests() > asked && std::abs(ServerSecond() - SimSecond()) <= 1; }))
        << "the time service was not asked again after the machine's clock was set back";

    const CString lastShown = bar.ShownClock();
    const int before = SimSecond();
    if (xdesk::Running())
        ASSERT_TRUE(xdesk::Activate(native));
    else
        main->ShowWindow(SW_RESTORE);
    ASSERT_TRUE(WaitUntil([&] { return !main->IsIconic() && (!xdesk::Running() || xdesk::Viewable(native)); }))
        << "the main window did not come back";
    // What the bar paints now that it is shown again: a second of the
    // clock's rounding off the market's clock at most.
    ASSERT_TRUE(WaitUntil([&] { return bar.ShownClock() != lastShown; })) << "the bar's clock stands still";
    const CString shown = bar.ShownClock();
    const int after = SimSecond();
    const int second = SecondOfDay(shown.GetString());
    EXPECT_TRUE(second >= before - 1 && second <= after + 1)
        << "the bar shows " << shown.GetString() << " while the market's clock read " << Hms(before) << " to "
        << Hms(after);
}

}  // namespace
