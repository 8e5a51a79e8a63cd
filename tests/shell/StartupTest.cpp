// Start-up pieces: the single-instance guard, the "noinvoke" switch, the
// hand-over to the updater and the GUID text.
#include "shell/Updater.h"
#include "shell/WQClientApp.h"

#include "platform/base/Process.h"
#include "platform/ui/Input.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process id makes the name differ between test runs that overlap.
std::string UniqueName(const char* what)
{
    return std::string("WQ_TEST_") + what + "_" + std::to_string(getpid());
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    const std::string name = UniqueName("guard");
    ASSERT_TRUE(AcquireSingleInstance(name.c_str()));
    bool exists = false;
    // CreateNamedMutex reports through exists that the name is already held. Here it is held by
    // AcquireSingleInstance above.
    HNAMEDMUTEX second = CreateNamedMutex(name.c_str(), &exists);
    EXPECT_TRUE(exists) << "a second start while the first runs";
    CloseNamedMutex(second);
    // After the release, this process no longer holds the guard, and the same name can be acquired
    // again.
    ReleaseSingleInstance();
    EXPECT_FALSE(HoldsSingleInstance());
    ASSERT_TRUE(AcquireSingleInstance(name.c_str())) << "free again once released";
    ReleaseSingleInstance();
}

TEST(SingleInstance, AnotherProcessHoldingTheLockRefusesTheStart)
{
    const std::string name = UniqueName("process");
    // The pipe makes the parent wait until the child holds the mutex, so the refused start is not
    // a race. The child writes 'y' only if it created the name.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        bool exists = false;
        CreateNamedMutex(name.c_str(), &exists);
        char c = exists ? 'n' : 'y';
        (void)!write(ready[1], &c, 1);
        // The child keeps the mutex for five seconds, longer than the parent needs, and is then
        // ended by SIGKILL.
        sleep(5);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(AcquireSingleInstance(name.c_str()));
    // The child is killed and reaped before the lock is tried again, so it is certainly dead.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(AcquireSingleInstance(name.c_str())) << "the system lets go of a dead holder's lock";
    ReleaseSingleInstance();
}

TEST(StartupCommandLine, NoinvokeAnywhereSkipsTheUpdater)
{
    struct Case {
        const char* line;
        bool skips;
    } cases[] = {
        {"/opt/wq/WQClient noinvoke", true},
        {"/opt/noinvoke/WQClient", true},
        {"/opt/wq/WQClient --x=noinvokeY", true},
        {"/opt/wq/WQClient", false},
        {"/opt/wq/WQClient NOINVOKE", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWQClientApp::SkipsUpdater(c.line), c.skips) << c.line;
}

// The hand-over ends the process: each test that ends it runs it in a
// child. The child starts this program afresh and runs the test from its
// start ("threadsafe"), with no thread an earlier test left behind (a
// forked one would end in a join of a thread it does not have). It works in
// the test's program folder, handed to it in the environment, so that the
// test sees what the child did.
class UpdaterTest : public ::testing::Test {
protected:
    // The name of the environment variable through which the child learns the parent's program
    // folder.
    static constexpr const char* kInheritedDir = "WQ_TEST_UPDATER_DIR";

    // The death-test style is saved and then set to threadsafe. In the child, the inherited folder
    // is used and made WQ_PROGRAM_DIR. In the parent, a new TestProgramDir is made and its path is
    // exported for the child.
    void SetUp() override
    {
        style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* inherited = std::getenv(kInheritedDir)) {
            path = inherited;
            setenv("WQ_PROGRAM_DIR", inherited, 1);
            return;
        }
        own.emplace();
        path = own->path();
        setenv(kInheritedDir, path.c_str(), 1);
    }
    // Unsetting the variable keeps later tests from taking this folder as inherited, and the
    // previous death-test style is restored.
    void TearDown() override
    {
        unsetenv(kInheritedDir);
        GTEST_FLAG_SET(death_test_style, style);
    }
    std::optional<TestProgramDir> own;
    std::string path;
    std::string style;

    // The updater is a shell script at update/update.exe that creates the marker file when
    // started. Mode 0755 lets it run.
    void WriteUpdater(const std::string& marker)
    {
        std::filesystem::create_directories(path + "/update");
        const std::string updater = path + "/update/update.exe";
        std::ofstream(updater) << "#!/bin/sh\ntouch '" << marker << "'\n";
        chmod(updater.c_str(), 0755);
    }
};

TEST_F(UpdaterTest, MissingUpdaterLetsStartUpGoOn)
{
    // With no update/update.exe, the hand-over returns instead of ending the process, nothing is
    // copied, and StartUpdater reports failure.
    HandOffToUpdater(false, false);
    EXPECT_FALSE(std::filesystem::exists(path + "/update.exe"));
    EXPECT_FALSE(StartUpdater(false));
}

TEST_F(UpdaterTest, PresentUpdaterIsCopiedStartedAndEndsTheProcess)
{
    const std::string marker = path + "/started";
    WriteUpdater(marker);
    // The hand-over runs in a child that must exit with code 0. The copy it leaves in the shared
    // program folder is then checked here.
    EXPECT_EXIT(HandOffToUpdater(false, false), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::exists(path + "/update.exe")) << "copied over \\update.exe";
    // The copied updater runs on its own, so its marker may appear later. The test waits for it
    // for up to 60 seconds.
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }, 60000)) << "and started";
}

TEST_F(UpdaterTest, ForcedHandOffEndsTheProcessEvenWithoutUpdater)
{
    // With both arguments true, the process exits with code 0 even though no updater was written.
    EXPECT_EXIT(HandOffToUpdater(true, true), ::testing::ExitedWithCode(0), "");
}

TEST(GuidString, ThirtySixUpperCaseCharactersInFiveGroups)
{
    // Two GUIDs are made: each must match 8-4-4-4-12 upper-case hex digits, and the two must
    // differ.
    CString a = CreateGuidString(), b = CreateGuidString();
    EXPECT_TRUE(std::regex_match(a.ToStdString(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << a.ToStdString();
    EXPECT_NE(a, b);
}

TEST(WheelRouting, WheelGoesToTheWindowUnderTheCursor)
{
    uitest::Pump();
    RecordingWnd focused, pointed;
    ASSERT_TRUE(focused.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    ASSERT_TRUE(pointed.CreateEx(0, nullptr, "", WS_POPUP, CRect(300, 0, 500, 200), nullptr, 0));
    focused.ShowWindow(SW_SHOW);
    pointed.ShowWindow(SW_SHOW);
    focused.watched = pointed.watched = {WM_MOUSEWHEEL};
    uitest::Pump(20);
    // (400, 100) lies inside pointed (300..500, 0..200) and outside focused.
    SetCursorPos(400, 100);

    CWQClientApp app;
    MSG msg;
    msg.hwnd = focused.GetSafeHwnd();
    msg.message = WM_MOUSEWHEEL;
    msg.wParam = MAKEWPARAM(0, 120);
    msg.lParam = MAKELPARAM(400, 100);
    // A wheel message sent to focused is passed to the window under the cursor.
    // PreTranslateMessage returns true, focused receives nothing, and pointed receives one message
    // with the same wParam.
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    EXPECT_TRUE(focused.received.empty());
    ASSERT_EQ(pointed.received.size(), 1u);
    EXPECT_EQ(pointed.received[0].wParam, msg.wParam);

    msg.hwnd = pointed.GetSafeHwnd();
    // No rerouting is needed when the target is already under the cursor, and messages other than
    // the wheel are never taken.
    EXPECT_FALSE(app.PreTranslateMessage(&msg)) << "already the window under the cursor";
    msg.message = WM_KEYDOWN;
    EXPECT_FALSE(app.PreTranslateMessage(&msg));
}

}  // namespace
