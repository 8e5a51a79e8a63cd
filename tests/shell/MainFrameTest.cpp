// The main frame: its layout file, border hit-testing, maximise, boss key
// and the exit confirmation.
#include "quotes/GlobalDefaultContract.h"
#include "shell/MainFrame.h"

#include "platform/ui/Screen.h"
#include "platform/ui/ScreenChanges.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/UiApp.h"
#include "shell/AppSettings.h"
#include "widgets/MyMessageBox.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// EndProcess only counts its calls, so a confirmed close leaves the test process running.
class TestFrame : public CMainFrame {
public:
    int ended = 0;
    void EndProcess() override { ++ended; }
};

// The four raw bytes of v in the machine's byte order, the form the layout file's bytes are
// compared in.
std::string Int32(int v)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        GetAppSettings()->Load();
        // Each test builds a fresh frame after reloading the settings.
        frame = std::make_unique<TestFrame>();
        ASSERT_TRUE(frame->CreateFrame());
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        frame.reset();
        // Resets the global default contract after the frame is gone, so the next test starts with
        // an empty key.
        GlobalDefaultContract() = DC_Contract{};
    }
    std::string LayoutBytes() { return TestProgramDir::ReadFile(dir.path() + "/user/layout/frame.lyt"); }
    void WriteLayout(const std::string& bytes)
    {
        std::filesystem::create_directories(dir.path() + "/user/layout");
        std::ofstream(dir.path() + "/user/layout/frame.lyt", std::ios::binary) << bytes;
    }
    std::string FloatBlock()
    {
        // The expected leading block: 1, the virtual screen's width and height, then 0.
        return Int32(1) + Int32(GetSystemMetrics(SM_CXVIRTUALSCREEN)) + Int32(GetSystemMetrics(SM_CYVIRTUALSCREEN)) +
               Int32(0);
    }
    TestProgramDir dir;
    std::unique_ptr<TestFrame> frame;
};

TEST_F(MainFrameTest, LayoutFileHoldsFloatBlockVersionAndDefaultContractKey)
{
    std::strcpy(GlobalDefaultContract().Key, "SHFE CU 2601");
    frame->SaveLayout();
    // After the block comes version 16, then the key with a one-byte length: 0x0c is 12, the
    // length of "SHFE CU 2601".
    EXPECT_EQ(LayoutBytes(), FloatBlock() + Int32(16) + std::string(1, '\x0c') + "SHFE CU 2601");
}

TEST_F(MainFrameTest, UnknownStoredContractLeavesTheDefaultContract)
{
    // 0x07 is the length of "XX Y 01". A key the program does not know leaves the current default
    // contract in place.
    WriteLayout(FloatBlock() + Int32(16) + std::string(1, '\x07') + "XX Y 01");
    std::strcpy(GlobalDefaultContract().Key, "keep");
    frame->LoadLayout();
    EXPECT_STREQ(GlobalDefaultContract().Key, "keep");
}

TEST_F(MainFrameTest, FilesAreReadAsFarAsTheirVersionGoes)
{
    struct Case {
        std::string bytes;
        bool whole;
    } cases[] = {
        {FloatBlock() + Int32(14) + "whatever follows", true},
        {FloatBlock() + Int32(15), true},
        {FloatBlock() + Int32(16) + std::string(1, '\0'), true},
        {FloatBlock().substr(0, 6), false},
        {Int32(1) + Int32(1) + Int32(1) + Int32(2) + "frames", false},
    };
    for (const Case& c : cases) {
        WriteLayout(c.bytes);
        CFile file;
        ASSERT_TRUE(file.Open((dir.path() + "/user/layout/frame.lyt").c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        // Serialize returns whether the file was read as far as its version requires. Versions 14
        // and 15 stop after the version, so trailing bytes don't matter. Version 16 reads a key,
        // here of length 0. A block cut at six bytes fails, and so does a block whose last value
        // is 2 where FloatBlock has 0.
        EXPECT_EQ(frame->Serialize(ar), c.whole) << c.bytes.size();
    }
}

TEST_F(MainFrameTest, DamagedLayoutGivesTheDefaultLayoutAndIsKeptBeforeItIsSavedOver)
{
    const std::string damaged = FloatBlock().substr(0, 6);
    WriteLayout(damaged);
    // Loading the unreadable file copies it to frame.lyt.bad. The later save replaces frame.lyt
    // but leaves the copy as it was.
    frame->LoadLayout();
    EXPECT_EQ(TestProgramDir::ReadFile(dir.path() + "/user/layout/frame.lyt.bad"), damaged);
    frame->SaveLayout();
    EXPECT_NE(LayoutBytes(), damaged);
    EXPECT_EQ(TestProgramDir::ReadFile(dir.path() + "/user/layout/frame.lyt.bad"), damaged);
}

TEST_F(MainFrameTest, BorderHitTestCodes)
{
    frame->ShowWindow(SW_RESTORE);
    // Restores the frame first, so the 800x600 move applies. Points are in frame coordinates, from
    // 0 to 799 and 0 to 599.
    frame->MoveWindow(10, 10, 800, 600);
    struct Case {
        CPoint p;
        int code;
    } cases[] = {
        {{0, 0}, 13}, {{1, 599}, 16}, {{2, 300}, 10}, {{799, 0}, 14}, {{797, 598}, 17}, {{798, 300}, 11},
        {{400, 599}, 15}, {{400, 1}, 12}, {{400, 300}, 1}, {{3, 3}, 1},
    };
    // The outer three pixels on each side are border: the corners give 13, 14, 16 and 17, and the
    // edges give 10, 11, 12 and 15. (3, 3) is already inside and gives 1.
    for (const Case& c : cases)
        EXPECT_EQ(frame->HitTestBorder(c.p), c.code) << c.p.x << "," << c.p.y;
    frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    EXPECT_EQ(frame->HitTestBorder(CPoint(0, 0)), 1) << "no sizing borders when maximised";
}

TEST_F(MainFrameTest, MaximiseCoversTheWorkArea)
{
    frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    // Waits up to ten seconds for the frame to report that it is maximised before measuring it.
    uitest::PumpUntil([&] { return frame->IsZoomed() != FALSE; }, 10000);
    EXPECT_TRUE(frame->IsZoomed());
    CRect rc;
    frame->GetWindowRect(&rc);
    EXPECT_EQ(rc, WorkAreaOf(frame.get()));
}

// The screens changed (a smaller screen, a panel came up): a restored main
// window that now reaches off the work area comes back inside it with its
// size, one larger than it is cut to it; a maximised one stays maximised.
TEST_F(MainFrameTest, ARestoredFrameComesBackInsideTheWorkAreaWhenTheScreensChange)
{
    const CRect work = WorkAreaOf(frame.get());
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        CRect placed;
        CRect expected;
    };
    // The first case is 400x300 and hangs off the bottom right; it moves back into that corner
    // with its size kept. The second is 100 wider than the work area; it is cut to the work area's
    // width, and its height and top stay.
    const Case cases[] = {
        {"smaller screen", WM_DISPLAYCHANGE, 0, CRect(work.right - 200, work.bottom - 100, work.right + 200, work.bottom + 200),
         CRect(work.right - 400, work.bottom - 300, work.right, work.bottom)},
        {"panel", WM_SETTINGCHANGE, SPI_SETWORKAREA, CRect(work.left - 50, work.top + 40, work.right + 50, work.top + 240),
         CRect(work.left, work.top + 40, work.right, work.top + 240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->MoveWindow(&c.placed);
        frame->SendMessage(c.message, c.wParam, 0);
        CRect rc;
        frame->GetWindowRect(&rc);
        EXPECT_EQ(rc, c.expected) << "the frame lies at " << rc.left << "," << rc.top << " " << rc.Width() << "x"
                                  << rc.Height();
    }
    frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->IsZoomed() != FALSE; }, 10000));
    // A display change on a maximised frame must not restore it.
    frame->SendMessage(WM_DISPLAYCHANGE, 0, 0);
    EXPECT_TRUE(frame->IsZoomed()) << "the maximised frame was restored";
}

TEST_F(MainFrameTest, BossKeyHidesAndShowsTheFrame)
{
    // Each boss-key hotkey message toggles the frame's visibility.
    frame->SendMessage(WM_HOTKEY, kBossKeyId, 0);
    EXPECT_FALSE(frame->IsWindowVisible());
    frame->SendMessage(WM_HOTKEY, kBossKeyId, 0);
    EXPECT_TRUE(frame->IsWindowVisible());
}

TEST_F(MainFrameTest, CloseAsksFirstAndSavesTheLayoutOnlyWhenConfirmed)
{
    auto answer = [](int id, std::string* text) {
        // Queues a task that waits for the box, records "text|caption" and ends the box with id.
        // It must be queued before WM_CLOSE, whose SendMessage blocks in the box's modal loop.
        uitest::RunSoon([id, text] {
            ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CMyMessageBox>() != nullptr; }));
            CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
            *text = box->m_strText.ToStdString() + "|" + box->m_strCaption.ToStdString();
            box->EndDialog(id);
        });
    };
    std::string shown;
    answer(IDCANCEL, &shown);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(shown, "您确实要退出系统吗?|提示");
    // Cancelled: no exit and no layout file.
    EXPECT_EQ(frame->ended, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/user/layout/frame.lyt"));

    answer(IDOK, &shown);
    frame->SendMessage(WM_CLOSE);
    // Confirmed: exactly one EndProcess call, and the layout is saved.
    EXPECT_EQ(frame->ended, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/user/layout/frame.lyt"));
}

TEST_F(MainFrameTest, ViewFillsTheFrameInsideItsBorderWithTheStatusBarAtTheBottom)
{
    frame->ShowWindow(SW_RESTORE);
    frame->MoveWindow(0, 0, 900, 500);
    CRect view;
    // Polls because the view may be laid out only after the move. The expected rect is the 900x500
    // frame inset by its 3-pixel border.
    uitest::PumpUntil([&] {
        frame->m_wndView.GetWindowRect(&view);
        return view == CRect(3, 3, 897, 497);
    }, 10000);
    frame->m_wndView.GetWindowRect(&view);
    EXPECT_EQ(view, CRect(3, 3, 897, 497));
    CRect bar;
    frame->m_wndView.m_stateBar.GetWindowRect(&bar);
    // The status bar takes the bottom 28 pixels of the view's rect.
    EXPECT_EQ(bar, CRect(3, 497 - 28, 897, 497));
    CRect caption;
    frame->m_wndView.m_captionBar.GetClientRect(&caption);
    EXPECT_TRUE(caption.IsRectEmpty()) << "the caption bar gets no room";
}

}  // namespace
