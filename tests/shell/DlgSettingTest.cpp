// The settings dialog: what "确定" writes and whom it tells, in which order,
// and the version page.
#include "shell/DlgSetting.h"

#include "platform/base/Profile.h"
#include "shell/AppResources.h"
#include "tests/common/TestProgramDir.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/UiApp.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Collects the name of each settings notification in the order it arrives. The tests compare the
// whole vector, so both which calls came and their order count.
class Order : public ISettingCfgNotify {
public:
    std::vector<std::string> calls;
    void OnQuoteSettingChanged() override { calls.push_back("quote"); }
    void OnChartSettingChanged() override { calls.push_back("chart"); }
};

class DlgSettingTest : public ::testing::Test {
protected:
    // Pump runs any events left over from earlier tests. Load rereads the application settings, so
    // GetAppSettings starts from what this test's directory holds.
    void SetUp() override
    {
        uitest::Pump();
        GetAppSettings()->Load();
    }
    std::string Ini(const char* section, const char* key)
    {
        // Reads one key from config/setting.ini under the test directory. A missing key or a
        // missing file gives "".
        return GetPrivateProfileString(section, key, "", (dir.path() + "/config/setting.ini").c_str()).ToStdString();
    }
    TestProgramDir dir;
};

TEST_F(DlgSettingTest, OkAppliesChartThenQuotePage)
{
    Order order;
    CDlgSetting dlg;
    // Records the right-axis button's state before the step changes it, so the test can check the
    // default is "right".
    bool startChecked = false;
    uitest::RunSoon([&] {
        startChecked = dlg.m_chart.m_pairs[0].second->GetCheck() == BST_CHECKED;   // AxisAlign 2: right
        // Each m_pairs entry holds the two radio buttons of one chart option. Checking first and
        // clearing second for option 0 is what writes AxisAlign 1 below.
        dlg.m_chart.m_pairs[0].first->SetCheck(BST_CHECKED);
        dlg.m_chart.m_pairs[0].second->SetCheck(BST_UNCHECKED);
        dlg.m_chart.m_pairs[1].second->SetCheck(BST_CHECKED);                       // hide the price mark
        dlg.m_chart.m_pairs[1].first->SetCheck(BST_UNCHECKED);
        // The combo's index is taken as a letter offset from 'A'. 'K' - 'A' = 10 selects K, and K
        // is stored in the ini as its character code 75.
        auto* keys = static_cast<CComboBox*>(dlg.m_quote.GetDlgItem(IDC_QUOTE_BOSSKEY));
        keys->SetCurSel('K' - 'A');
        // ApplyAll must also end the dialog, since nothing else here closes it and DoModal is
        // expected to return IDOK.
        dlg.ApplyAll();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(startChecked);
    // Chart must be reported before quote, not just both.
    EXPECT_EQ(order.calls, (std::vector<std::string>{"chart", "quote"}));
    EXPECT_EQ(Ini("Chart", "AxisAlign"), "1");
    EXPECT_EQ(Ini("Chart", "NewPrice"), "0");
    EXPECT_EQ(Ini("Chart", "PanKouDir"), "1");
    // The section name "Gernral" is the spelling the dialog writes and reads.
    EXPECT_EQ(Ini("Gernral", "BossKey"), "75");
    EXPECT_EQ(Ini("Gernral", "LoadLayout"), "0");
    EXPECT_EQ(GetAppSettings()->BossKey, 'K');
}

TEST_F(DlgSettingTest, EachChartOptionIsItsOwnRadioGroup)
{
    CDlgSetting dlg;
    int axisRight = -1, priceHidden = -1, priceShown = -1;
    uitest::RunSoon([&] {
        // Brings the chart page up first, so the click lands on a visible button.
        dlg.ShowTab(1);
        uitest::Pump(20);
        // Clicks only option 1's second button. Option 0's state read afterwards shows that each
        // option is a radio group of its own.
        uitest::Click(dlg.m_chart.m_pairs[1].second.get(), QPoint(5, 5));
        uitest::Pump(20);
        axisRight = dlg.m_chart.m_pairs[0].second->GetCheck();
        priceHidden = dlg.m_chart.m_pairs[1].second->GetCheck();
        priceShown = dlg.m_chart.m_pairs[1].first->GetCheck();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(axisRight, BST_CHECKED) << "another option's choice stays";
    EXPECT_EQ(priceHidden, BST_CHECKED);
    EXPECT_EQ(priceShown, BST_UNCHECKED);
}

TEST_F(DlgSettingTest, ClosingWithoutOkAppliesNothing)
{
    Order order;
    CDlgSetting dlg;
    // Cancels at once: no notifications are sent, and setting.ini is not even created.
    uitest::RunSoon([&] { dlg.EndDialog(IDCANCEL); });
    dlg.DoModal();
    EXPECT_TRUE(order.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/config/setting.ini"));
}

TEST_F(DlgSettingTest, VersionPageShowsVersionAndTrimmedNotes)
{
    std::filesystem::create_directories(dir.path() + "/config");
    std::filesystem::create_directories(dir.path() + "/update");
    // Gives the version page a version string and notes with blanks and a tab around the lines.
    WritePrivateProfileString("update", "strver", "4.1.7", (dir.path() + "/config/update.ini").c_str());
    std::ofstream(dir.path() + "/update/updateinfo.txt") << "  first line \n\tsecond\n";
    CDlgSetting dlg;
    CString label, notes;
    uitest::RunSoon([&] {
        dlg.m_version.GetDlgItemText(IDC_VERSION_LABEL, label);
        dlg.m_version.GetDlgItemText(IDC_VERSION_NOTES, notes);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(label, "版本号:4.1.7     版本类型:内测版本");
    // ReadNotes trims the blanks at both ends of each line and ends every line with CRLF. A file
    // that does not exist gives "".
    EXPECT_EQ(CSettingVersion::ReadNotes((dir.path() + "/update/updateinfo.txt").c_str()), "first line\r\nsecond\r\n");
    EXPECT_EQ(CSettingVersion::ReadNotes((dir.path() + "/update/none.txt").c_str()), "");
    // The notes box is only checked for containing the text, not for its exact form.
    EXPECT_TRUE(notes.Find("second") >= 0);
}

TEST_F(DlgSettingTest, NewBossKeyReplacesTheOldOneAtOnce)
{
    RecordingWnd main;
    ASSERT_TRUE(main.CreateTop());
    main.watched = {WM_HOTKEY};
    main.ShowWindow(SW_SHOW);
    AfxSetMainWnd(&main);
    // Takes hotkey id 101 with Ctrl+J in both cases: 'J' + 0x20 is the lowercase 'j'.
    // ReRegisterBossKey must drop both on the main window set just above.
    RegisterHotKey(main.GetSafeHwnd(), 101, MOD_CONTROL | MOD_NOREPEAT, 'J');
    RegisterHotKey(main.GetSafeHwnd(), 101, MOD_CONTROL | MOD_NOREPEAT, 'J' + 0x20);
    // ReRegisterBossKey moves the boss key to Ctrl+K under the same id 101.
    ReRegisterBossKey('K');

    QTest::keyClick(uitest::WidgetOf(&main), Qt::Key_J, Qt::ControlModifier);
    uitest::Pump(20);
    EXPECT_TRUE(main.received.empty()) << "the old letter is gone";
    QTest::keyClick(uitest::WidgetOf(&main), Qt::Key_K, Qt::ControlModifier);
    // Waits up to ten seconds for the hotkey message to arrive.
    uitest::PumpUntil([&] { return !main.received.empty(); }, 10000);
    ASSERT_EQ(main.received.size(), 1u);
    EXPECT_EQ(main.received[0].wParam, 101u);
    // The same letter without Ctrl must not fire.
    QTest::keyClick(uitest::WidgetOf(&main), Qt::Key_K);
    uitest::Pump(20);
    EXPECT_EQ(main.received.size(), 1u) << "Ctrl is part of the combination";
    // Unregisters the hotkey and clears the main window, so later tests start without either.
    UnregisterHotKey(main.GetSafeHwnd(), 101);
    AfxSetMainWnd(nullptr);
}

}  // namespace
