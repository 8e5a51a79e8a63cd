// The picture toolbar: clicks, the hot picture path and the period chooser
// with its file.
#include "widgets/CustomPeriodDialog.h"
#include "widgets/PngBtnToolbar.h"
#include "widgets/PopupList.h"
#include "widgets/ShellMessages.h"

#include "platform/base/Profile.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class PngBtnToolbarTest : public ::testing::Test {
protected:
    // Each test gets a 400 by 100 owner window with a toolbar holding a back button and the period
    // chooser.
    void SetUp() override
    {
        uitest::Pump();
        ASSERT_TRUE(owner.CreateTop(400, 100));
        // The owner records only toolbar clicks, so received counts exactly the clicks the bar
        // posts.
        owner.watched = {UM_TOOLBAR_CLICK};
        owner.ShowWindow(SW_SHOW);
        ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 34), &owner, 5));
        bar.AddButton(1001, "后退", "icon\\web\\back.png");
        bar.AddButton(ID_PERIOD_CHOOSER, "周期", "icon\\web\\period.png");
        // LayoutButtons fills in each button's rect; the click points used below depend on that.
        bar.LayoutButtons();
    }
    // The runner is reset so that later tests do not call a lambda that captured a finished test's
    // locals.
    void TearDown() override { SetCustomPeriodDialogRunner(nullptr); }
    void WriteIni(const char* data)
    {
        std::filesystem::create_directories(dir.path() + "/user");
        // The period file is user/peirod.ini under the test program directory, with its data in
        // key data of section Period.
        std::ofstream(dir.path() + "/user/peirod.ini") << "[Period]\ndata=" << data << "\n";
    }
    // Presses the chooser and lets pick() act on the shown list.
    void Choose(const std::function<void(CPopupList*)>& pick)
    {
        // The list is scheduled before the press because the chooser's list blocks until a choice
        // is made.
        uitest::RunSoon([&] {
            ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CPopupList>() != nullptr; }));
            pick(uitest::FindVisible<CPopupList>());
        });
        // (61, 15) is inside the second button, which spans x 48 to 74.
        uitest::MousePress(&bar, QPoint(61, 15));
        uitest::Pump(20);
    }
    TestProgramDir dir;
    RecordingWnd owner;
    CPngBtnToolbar bar;
};

TEST_F(PngBtnToolbarTest, ButtonsSitFortyApartAndPostTheirIds)
{
    // The buttons are 26 pixels square, start 8 pixels in, and repeat every 40 pixels.
    EXPECT_EQ(bar.m_buttons[0].rect, CRect(8, 4, 34, 30));
    EXPECT_EQ(bar.m_buttons[1].rect, CRect(48, 4, 74, 30));
    uitest::MousePress(&bar, QPoint(20, 15));
    uitest::MouseRelease(&bar, QPoint(20, 15));
    // The click is posted rather than sent, so the test pumps messages until the owner has one,
    // for up to 10 seconds.
    uitest::PumpUntil([&] { return !owner.received.empty(); }, 10000);
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].wParam, reinterpret_cast<WPARAM>(&bar));
    EXPECT_EQ(owner.received[0].lParam, 1001);
    // HotPicturePath puts a hot folder between the picture's folder and its file name.
    EXPECT_EQ(CPngBtnToolbar::HotPicturePath("C:\\wq\\icon\\a.png"), "C:\\wq\\icon\\hot\\a.png");
}

TEST_F(PngBtnToolbarTest, PeriodFileTextsGiveTheirLists)
{
    struct Case {
        const char* data;
        std::vector<PeriodPair> expected;
    };
    // A text is read as type,count pairs. An odd number of values, or an empty text, gives the
    // default list, while an empty field between pairs is skipped.
    const Case cases[] = {
        {"3,15", {{3, 15}}},
        {"2,5,2", DefaultPeriodList()},
        {"", DefaultPeriodList()},
        {"2,5,,5,2", {{2, 5}, {5, 2}}},
    };
    for (const Case& c : cases) {
        WriteIni(c.data);
        EXPECT_EQ(LoadPeriodList(), c.expected) << c.data;
    }
    // With no file present at all, the default list is also returned.
    std::filesystem::remove(dir.path() + "/user/peirod.ini");
    EXPECT_EQ(LoadPeriodList(), DefaultPeriodList());
}

TEST_F(PngBtnToolbarTest, PickedPeriodIsKeptAndPosted)
{
    WriteIni("3,15");
    std::vector<CString> texts;
    Choose([&](CPopupList* list) {
        for (const auto& item : list->m_items)
            texts.push_back(item.text);
        uitest::MousePress(list, QPoint(30, list->m_items[0].rect.CenterPoint().y));
    });
    // The list shows one entry for each period, then a separator with empty text, then the
    // settings entry.
    EXPECT_EQ(texts, (std::vector<CString>{"15分钟", "", "设置"}));
    EXPECT_EQ(bar.m_nPeriodType, 3);
    EXPECT_EQ(bar.m_nPeriodCount, 15);
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].lParam, ID_PERIOD_CHOOSER);
}

TEST_F(PngBtnToolbarTest, ConfirmedSettingsRewriteTheFileEvenUnchanged)
{
    int runs = 0;
    // The runner replaces the settings dialog. Its return value tells the bar whether the user
    // confirmed.
    SetCustomPeriodDialogRunner([&](std::vector<PeriodPair>& periods) {
        ++runs;
        EXPECT_EQ(periods, DefaultPeriodList());
        return true;
    });
    Choose([](CPopupList* list) { uitest::MousePress(list, QPoint(30, list->m_items.back().rect.CenterPoint().y)); });
    EXPECT_EQ(runs, 1);
    // The default list is written back as flat pairs, even though the dialog changed nothing.
    EXPECT_EQ(GetPrivateProfileString("Period", "data", "", PeriodListIniPath()), "2,5,2,20,5,2");
    // Choosing the settings entry posts no toolbar click.
    EXPECT_TRUE(owner.received.empty());

    SetCustomPeriodDialogRunner([](std::vector<PeriodPair>& periods) {
        periods = {{1, 7}};
        return false;
    });
    Choose([](CPopupList* list) { uitest::MousePress(list, QPoint(30, list->m_items.back().rect.CenterPoint().y)); });
    // The runner changed periods and then returned false, so the bar must discard that edit.
    EXPECT_EQ(bar.m_periods, DefaultPeriodList()) << "a cancelled dialog changes nothing";
}

}  // namespace
