// The chart dialogs: custom periods with their refusals, the time locator and
// its broadcast, the parameter editor and the weekday steps of the one-day chart.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "platform/base/CTime.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Static.h"
#include "quotes/ChartCmdNotify.h"
#include "widgets/CustomPeriodDialog.h"
#include "quotes/DlgCustomPeriod.h"
#include "quotes/DlgMiniHisDynaChart.h"
#include "quotes/DlgModiParams.h"
#include "quotes/DlgSelTime.h"
#include "quotes/WndKChart.h"
#include "quotes/FormulaCatalogue.h"
#include "widgets/MyMessageBox.h"
#include "tests/quotes/ChartCtrlFixture.h"

namespace {

// Closes the next message box and keeps its text.
void AnswerMessageBox(CString* text)
{
    // RunSoon queues the closer so it runs inside the message box's modal loop while the caller's
    // call is blocked. If the box never shows, the ASSERT only leaves the lambda, the text stays
    // unchanged and the caller's check on it fails.
    uitest::RunSoon([text] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CMyMessageBox>() != nullptr; }));
        CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
        *text = box->m_strText;
        // Ending the box with IDOK lets the blocked call in the test return with the text already
        // kept.
        box->EndDialog(IDOK);
    });
}

// Records every time it is sent to, so the test can see which listeners the time locator's
// broadcast reached.
class Locator : public IChartCmdNotify {
public:
    void GotoTime(std::int64_t t) override { times.push_back(t); }
    std::vector<std::int64_t> times;
};

// The dialog starts with the pair {5, 2}. Counts 0 and 1000 are refused with the range message, 30
// is added once, and the same count again is refused as a duplicate, leaving two pairs.
TEST(ChartDialogs, CustomPeriodRefusesBadCountsAndDuplicates)
{
    TestProgramDir programDir;
    CDlgCustomPeriod dialog;
    dialog.Periods = {{5, 2}};
    ASSERT_TRUE(dialog.Create(IDD_CUSTOM_PERIOD, nullptr));
    // Each value lies just outside the accepted 1-999 range, one on each side.
    for (const char* bad : {"0", "1000"}) {
        dialog.SetDlgItemText(IDC_PERIOD_COUNT, bad);
        CString message;
        // The closer must be queued before AddPeriod, because AddPeriod does not return until its
        // message box is closed.
        AnswerMessageBox(&message);
        EXPECT_FALSE(dialog.AddPeriod());
        EXPECT_EQ(message, "周期数必须在1-999之间");
    }
    dialog.SetDlgItemText(IDC_PERIOD_COUNT, "30");
    EXPECT_TRUE(dialog.AddPeriod());
    CString message;
    AnswerMessageBox(&message);
    // The edit still holds "30", so this try meets the {3, 30} pair that was just added.
    EXPECT_FALSE(dialog.AddPeriod());
    EXPECT_EQ(message, "该周期已经存在");
    ASSERT_EQ(dialog.Periods.size(), 2u);
    EXPECT_EQ(dialog.Periods[1], (PeriodPair{3, 30}));  // minutes are the preset unit
    dialog.DestroyWindow();
}

TEST(ChartDialogs, InstalledEditorRunsForTheShell)
{
    TestProgramDir programDir;
    // Installing the dialog lets RunCustomPeriodDialog show it modally. The queued lambda then
    // types 45, presses add and confirms, so {3, 45} is appended after the existing {3, 5}.
    CDlgCustomPeriod::Install();
    std::vector<PeriodPair> periods = {{3, 5}};
    uitest::RunSoon([] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgCustomPeriod>() != nullptr; }));
        CDlgCustomPeriod* dialog = uitest::FindVisible<CDlgCustomPeriod>();
        dialog->SetDlgItemText(IDC_PERIOD_COUNT, "45");
        dialog->SendMessage(WM_COMMAND, IDC_PERIOD_ADD, 0);
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(RunCustomPeriodDialog(periods));
    EXPECT_EQ(periods, (std::vector<PeriodPair>{{3, 5}, {3, 45}}));
}

TEST(ChartDialogs, TimeLocatorRemembersAndBroadcasts)
{
    Locator a, b;
    // Both listeners join the shared broadcast set. `a` is also the dialog's target, yet it still
    // gets t exactly once.
    ChartCmdNotifySet() = {&a, &b};
    // Resetting the shared time means the later dialog can show t only if this one stored it.
    LastChosenTime() = 0;
    const std::int64_t t = CTime(2025, 1, 10, 14, 35, 0).GetTime();
    {
        CDlgSelTime dialog;
        dialog.Time = t;
        dialog.Target = &a;
        ASSERT_TRUE(dialog.Create(IDD_SEL_TIME, nullptr));
        // Creating the dialog already stores its time as the last one chosen, before OK is
        // pressed.
        EXPECT_EQ(LastChosenTime(), t);
        EXPECT_EQ(dialog.ChosenTime(), t);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(a.times, std::vector<std::int64_t>{t});
    EXPECT_EQ(b.times, std::vector<std::int64_t>{t});
    // Opened without a time, it shows the last one chosen anywhere.
    CDlgSelTime again;
    ASSERT_TRUE(again.Create(IDD_SEL_TIME, nullptr));
    EXPECT_EQ(again.ChosenTime(), t);
    again.DestroyWindow();
    // Empties the shared set, so no later test reaches the two locators that go out of scope here.
    ChartCmdNotifySet().clear();
}

// The time locator's date picker drops its calendar with the month and the
// weekdays named in Chinese, as the user reads them.
TEST(ChartDialogs, TimeLocatorsCalendarSpeaksChinese)
{
    CDlgSelTime dialog;
    dialog.Time = CTime(2026, 11, 17, 10, 0, 0).GetTime();
    ASSERT_TRUE(dialog.Create(IDD_SEL_TIME, nullptr));
    dialog.ShowWindow(SW_SHOW);
    auto* date = qobject_cast<QDateTimeEdit*>(uitest::WidgetOf(dialog.GetDlgItem(IDC_SEL_DATE)));
    // The edit may be wrapped in another widget; its child QDateTimeEdit is taken then.
    if (!date)
        date = uitest::WidgetOf(dialog.GetDlgItem(IDC_SEL_DATE))->findChild<QDateTimeEdit*>();
    ASSERT_NE(date, nullptr);
    // A click on the picker's arrow.
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
    QCalendarWidget* calendar = date->calendarWidget();
    ASSERT_TRUE(uitest::PumpUntil([&] { return calendar->isVisible(); })) << "the calendar did not drop";
    // Qt names the calendar's month button and day table with these object names, which makes
    // their shown text readable here.
    const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QString::fromUtf16(u"十一月"));
    const auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList header;
    // Row 0 of the calendar view's model holds the weekday header, expected to start from Sunday.
    for (int column = 0; column < days->model()->columnCount(); ++column)
        header << days->model()->index(0, column).data().toString();
    EXPECT_EQ(header.join(u' '), QString::fromUtf16(u"周日 周一 周二 周三 周四 周五 周六")) << header.join(u' ').toStdString();
    // The dropped calendar is its own window, so it is hidden before the dialog goes.
    calendar->window()->hide();
    dialog.DestroyWindow();
}

TEST(ChartDialogs, ParameterEditorShowsOneRowAParameter)
{
    TestProgramDir programDir;
    CDlgModiParams dialog;
    // MACD's parameters are named N1, N2 and M, with defaults 26, 12 and 9.
    dialog.Params = FormulaCatalogue::Instance().Find("MACD")->Params;
    ASSERT_TRUE(dialog.Create(IDD_MODI_PARAMS, nullptr));
    const char* names[] = {"N1", "N2", "M"};
    const char* values[] = {"26", "12", "9"};
    for (int i = 0; i < 3; ++i) {
        CString text;
        // The edits have consecutive IDs counted from IDC_PARAM_FIRST_EDIT, one per parameter in
        // catalogue order.
        dialog.GetDlgItemText(IDC_PARAM_FIRST_EDIT + static_cast<UINT>(i), text);
        EXPECT_EQ(text, values[i]);
        EXPECT_EQ(dialog.Params[i].Name, names[i]);
    }
    dialog.SetDlgItemText(IDC_PARAM_FIRST_EDIT, "30");
    dialog.SetDlgItemText(IDC_PARAM_FIRST_EDIT + 1, "13");
    // OK stores the two edited values; the untouched third keeps 9 and saving as default stays
    // off.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.Params[0].Value, 30);
    EXPECT_EQ(dialog.Params[1].Value, 13);
    EXPECT_EQ(dialog.Params[2].Value, 9);
    EXPECT_FALSE(dialog.SaveAsDefault);
}

// Each parameter takes what its formula can use: MA and EMA take 0 (that
// line is left out), the other periods need a bar at least; a period is a
// whole number no longer than a chart holds. A refused text gets a message
// naming the parameter; the dialog stays open and the values stay as they
// were until a valid one is given.
TEST(ChartDialogs, ParameterEditorTakesWhatEachFormulaCanUse)
{
    TestProgramDir programDir;
    struct Row {
        const char* formula;
        int index;
        const char* typed;
        const char* message;  // empty when accepted
        double stored;
    };
    // An empty message marks an accepted value. "1e9" reads as a whole number but is refused as
    // above the limit, while "1e999" is refused as not an integer; " 7 " shows surrounding spaces
    // are accepted.
    const Row rows[] = {
        {"MA", 2, "0", "", 0},
        {"EMA", 2, "0", "", 0},
        {"MA", 2, "-1", "参数MA20不能小于0", 0},
        {"RSI", 0, "0", "参数N1不能小于1", 0},
        {"KDJ", 0, "0", "参数N1不能小于1", 0},
        {"MACD", 2, "0", "参数M不能小于1", 0},
        {"RSI", 0, "-5", "参数N1不能小于1", 0},
        {"RSI", 0, "1", "", 1},
        {"RSI", 0, " 7 ", "", 7},
        {"RSI", 0, "110000", "", 110000},
        {"RSI", 0, "1.5", "参数N1必须是整数", 0},
        {"RSI", 0, "0.5", "参数N1必须是整数", 0},
        {"RSI", 0, "3abc", "参数N1必须是整数", 0},
        {"RSI", 0, "abc", "参数N1必须是整数", 0},
        {"RSI", 0, "", "参数N1必须是整数", 0},
        {"MA", 0, "1e9", "参数MA5不能大于110000", 0},
        {"RSI", 0, "110001", "参数N1不能大于110000", 0},
        {"RSI", 0, "1e999", "参数N1必须是整数", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.formula) + " " + std::to_string(row.index) + " \"" + row.typed + "\"");
        CDlgModiParams dialog;
        dialog.Formula = row.formula;
        dialog.Params = FormulaCatalogue::Instance().Find(row.formula)->Params;
        const FormulaParamList before = dialog.Params;
        ASSERT_TRUE(dialog.Create(IDD_MODI_PARAMS, nullptr));
        dialog.ShowWindow(SW_SHOW);
        dialog.SetDlgItemText(IDC_PARAM_FIRST_EDIT + static_cast<UINT>(row.index), row.typed);
        CString message;
        // A closer is queued only when a refusal is expected; an accepted value closes the dialog
        // with no box, so the message stays empty.
        if (*row.message)
            AnswerMessageBox(&message);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(message, row.message);
        for (int i = 0; i < before.Count(); ++i) {
            // Only an accepted edit changes its parameter. For example, with RSI and "110001",
            // parameter 0 keeps the value it had before.
            const double expected = i == row.index && !*row.message ? row.stored : before[i].Value;
            EXPECT_EQ(dialog.Params[i].Value, expected) << "parameter " << i;
        }
        // An accepted row's OK already closed the dialog; a refused one is still open and is
        // destroyed here before the next row.
        if (*row.message) {
            EXPECT_TRUE(dialog.IsWindowVisible()) << "the dialog closed on a refused value";
            dialog.DestroyWindow();
        }
    }
}

// The one-day chart is that day's intraday chart; the page keys typed in it
// reach the dialog, which steps the day.
TEST(ChartDialogs, OneDayChartShowsTheDaysIntradayChart)
{
    // The fake chart factory makes the dialog's chart control build fake charts. It is reset after
    // DoModal so later tests get the default.
    CCChartCtrl::SetChartFactory(CreateFakeChart, DeleteFakeChart);
    TestProgramDir programDir;
    BarMarket market;
    CDlgMiniHisDynaChart dialog;
    dialog.Contract = market.Contract("CU2501");
    dialog.Day = 20250113;
    bool intraday = false;
    int mode = -1;
    std::vector<int> days;
    // Runs inside DoModal's loop; it waits for the chart and the visible dialog before reading the
    // intraday state.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([&] { return dialog.Chart() && dialog.IsWindowVisible(); }));
        CWndKChart* chart = dialog.Chart();
        intraday = chart->IntradayActive();
        mode = chart->IntradayChart.Mode;
        days.push_back(chart->IntradayChart.ByDate);
        // PageUp on Monday 20250113 steps back to Friday 20250110, skipping the weekend; PageDown
        // steps forward again.
        uitest::Key(chart->ActiveChart(), Qt::Key_PageUp);
        days.push_back(chart->IntradayChart.ByDate);
        uitest::Key(chart->ActiveChart(), Qt::Key_PageDown);
        days.push_back(chart->IntradayChart.ByDate);
        dialog.EndDialog(IDOK);
    });
    dialog.DoModal();
    CCChartCtrl::SetChartFactory(nullptr, nullptr);
    EXPECT_TRUE(intraday);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(days, (std::vector<int>{20250113, 20250110, 20250113}));
}

TEST(ChartDialogs, PageKeysStepOverWeekends)
{
    EXPECT_EQ(CDlgMiniHisDynaChart::StepWeekday(20250113, false), 20250110);  // Monday back to Friday
    EXPECT_EQ(CDlgMiniHisDynaChart::StepWeekday(20250110, true), 20250113);
    // Friday 20250131 steps forward across the month end to Monday 20250203.
    EXPECT_EQ(CDlgMiniHisDynaChart::StepWeekday(20250131, true), 20250203);
    CDlgMiniHisDynaChart dialog;
    std::strcpy(dialog.Contract.Name, "沪铜2501");
    dialog.Day = 20250113;
    // The caption holds the contract name, the day written as year, month and day, and the
    // page-key hint.
    EXPECT_EQ(dialog.Caption(), "沪铜2501     2025年01月13日   切换日期:PageUp/PageDown");
}

}  // namespace
