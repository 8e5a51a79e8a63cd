// The guard that keeps a hung scenario from holding the whole run: a modal
// box nobody answers is reported and closed; an interface thread that stops
// handling events ends its process with every thread's stack printed.
#include "tests/app/HangGuard.h"

#include "platform/ui/MessageBox.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "widgets/MyMessageBox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <future>
#include <vector>

TEST(HangGuard, AModalBoxLeftUnansweredIsReportedAndClosed)
{
    std::vector<std::string> reported;
    HangGuard guard([&](const std::string& what) { reported.push_back(what); }, 500, 60000);
    // The program's own box, as a timer of the replay bar opens it, and the
    // toolkit's, as the trade panel opens it.
    EXPECT_EQ(MyMessageBox("行情回放已结束", "提示", 0), IDCANCEL);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("行情回放已结束"), std::string::npos) << reported[0];
    EXPECT_EQ(MessageBox(nullptr, "请选择一条持仓记录", "提示", MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[1].find("请选择一条持仓记录"), std::string::npos) << reported[1];
    // A dialog that shows itself before its modal loop starts, as the day
    // picker does.
    CDlgStartEndTimeCtrl picker;
    picker.SingleDate = 1;
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_NE(reported[2].find("CDlgStartEndTimeCtrl"), std::string::npos) << reported[2];
}

// Run only by the next test, in a process of its own.
TEST(HangGuard, DISABLED_BlockedInterfaceThread)
{
    HangGuard guard({}, 60000, 1000);
    // The interface thread blocks on what nothing ever fulfils; the guard
    // ends the process long before the bound.
    std::promise<void> never;
    never.get_future().wait_for(std::chrono::seconds(60));
}

TEST(HangGuard, ABlockedInterfaceThreadEndsTheProcessWithItsThreadsPrinted)
{
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const std::string command = "QT_QPA_PLATFORM=offscreen '" + self +
                                "' --gtest_also_run_disabled_tests"
                                " --gtest_filter=HangGuard.DISABLED_BlockedInterfaceThread 2>&1";
    const auto start = std::chrono::steady_clock::now();
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), child)) > 0;)
        output.append(buffer, n);
    const int status = pclose(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50)) << "it waited out its sleep";
    EXPECT_NE(output.find("HANG: the interface thread has handled no event"), std::string::npos) << output;
    // The blocked thread listed, sleeping.
    EXPECT_NE(output.find("app_scenarios: state S"), std::string::npos) << output;
}
