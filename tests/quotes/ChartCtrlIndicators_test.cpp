// Indicators of the chart control and its answers to the chart window:
// results converted for the chart (values and colours), pane placement, the
// strip's choices, layouts, menus with their commands and messages, and the
// bill-replay marks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <cstdio>

#include "include/IBillReplay.h"
#include "include/InstalledService.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "quotes/ChartContainerLink.h"
#include "quotes/ChartCtrlHost.h"
#include "quotes/ChartMessages.h"
#include "quotes/ChartSeriesConvert.h"
#include "quotes/DlgModiParams.h"
#include "widgets/MyMessageBox.h"
#include "quotes/FormulaCatalogue.h"
#include "widgets/ShellMessages.h"
#include "tests/quotes/ChartCtrlFixture.h"

namespace {

// Runs the next pop-up menu: picks the entries of path (sub-menus by name),
// or with an empty path records the top entries and closes it.
void AnswerMenu(std::vector<QString> path, QStringList* seen = nullptr)
{
    // RunSoon queues this driver to run once the menu's own loop is going, so AnswerMenu must be
    // called before the message that opens the menu, because that message returns only after the
    // menu closes. The path is captured by copy and seen by pointer, so the caller's list has to
    // outlive the menu.
    uitest::RunSoon([path, seen] {
        // A failed ASSERT here returns only from the driver lambda, not from the test, and the
        // menu then stays open until something else closes it.
        ASSERT_TRUE(uitest::PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Separators are left out of seen, so a caller's expected list holds only the entries'
        // texts, in menu order.
        if (seen)
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    seen->push_back(action->text());
        // With an empty path, Escape closes the menu with no choice made, so the control's menu
        // call returns with nothing chosen.
        if (path.empty()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        // Each path entry is searched for on one menu level; the last entry is chosen with Return
        // and the ones before it open sub-menus.
        for (std::size_t level = 0; level < path.size(); ++level) {
            QAction* found = nullptr;
            // If two actions share a text, the later one wins, because found is overwritten on
            // each match.
            for (QAction* action : menu->actions())
                if (action->text() == path[level])
                    found = action;
            ASSERT_NE(found, nullptr) << path[level].toStdString();
            menu->setActiveAction(found);
            if (level + 1 == path.size()) {
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
            // A sub-menu is opened by hand at the top right of its entry, and after that it
            // becomes the menu searched on the next level; an entry with no sub-menu fails the
            // assert.
            QMenu* sub = found->menu();
            ASSERT_NE(sub, nullptr);
            sub->popup(menu->mapToGlobal(menu->actionGeometry(found).topRight()));
            ASSERT_TRUE(uitest::PumpUntil([sub] { return sub->isVisible(); }));
            menu = sub;
        }
    });
}

// Builds the QString from a UTF-16 literal, so that the non-ASCII menu texts compare exactly with
// the actions' texts.
QString Text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// A K-line window stand-in: the chart control's parent.
class KHost : public ChartHost, public IChartCtrlHost {
public:
    // Each answer is recorded for the tests to read: ToggleLinked counts into toggles, and
    // StepContract appends its direction to steps.
    bool ShowLinkButton() override { return true; }
    void ToggleLinked() override { ++toggles; }
    void StepContract(bool forward) override { steps.push_back(forward); }
    void ChooseContract(const DC_Contract&) override {}
    int toggles = 0;
    std::vector<bool> steps;
};

// Adds helpers to ChartCtrlFixture that show a contract's bars and read back which indicators the
// control holds and in which panes.
class ChartIndicatorsTest : public ChartCtrlFixture {
protected:
    // Makes n daily bars, creates the control, gives it the contract and rebuilds the chart, then
    // waits until the chart reports n bars. A failed ASSERT returns only from this helper, so the
    // calling test goes on.
    void ShowBars(int n = 120)
    {
        market.MakeDailyBars(n);
        ASSERT_TRUE(CreateCtrl());
        ctrl.SetContract(&Cu());
        ctrl.RecreateChart();
        ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->GetBarCount() == n; }));
    }
    // Returns the first formula whose name matches, or nullptr when the control holds none of that
    // name.
    CFormulaItem* Item(const char* name)
    {
        for (CFormulaItem* item : ctrl.Formulas())
            if (item->Name == name)
                return item;
        return nullptr;
    }
    // Builds (Id, name) pairs sorted by Id and then by name, so comparisons do not depend on the
    // order in which the control keeps its formulas; the tests use Id as the pane number, with 0
    // as the price pane.
    std::vector<std::pair<int, std::string>> Placement()
    {
        std::vector<std::pair<int, std::string>> out;
        for (CFormulaItem* item : ctrl.Formulas())
            out.emplace_back(item->Id, item->Name.ToStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
    using P = std::vector<std::pair<int, std::string>>;
};

// The target's first line is reused and its surplus line dropped, and the group takes its name
// from the source's Text, not its Name. Width 0 comes out as 1, and the other fields are carried
// across as the expectations below list.
TEST(ChartSeriesConvert, SharesKindsValuesAndColours)
{
    quotes::SeriesGroup source;
    source.Name = "MACD";
    source.Text = "(26, 12, 9)";
    auto line = std::make_unique<quotes::SeriesLine>();
    line->Name = "MACD";
    line->Kind = quotes::SERIES_KIND_STICK;
    line->Colour = quotes::SERIES_RISING_COLOUR;
    line->ExplicitColour = 1;
    line->Width = 0;
    line->OwnScale = 1;
    line->Decimals = 3;
    // Item 0 is empty and item 1 gets its own colour, flag and second value below; the empty item
    // must read back with a zero colour, flag and second value.
    line->Values = {quotes::SERIES_EMPTY_VALUE, 1.5};
    line->SetColour(1, 0x0000FF);
    line->SetFlag(1, 1);
    line->SetValue2(1, -0.5);
    source.Lines.push_back(std::move(line));
    SeriesGroup target;
    target.Lines.push_back(new SeriesLine);  // replaced, not appended to
    target.Lines.push_back(new SeriesLine);  // surplus: removed
    ConvertSeriesGroup(source, target);
    EXPECT_EQ(target.Name, "(26, 12, 9)");
    ASSERT_EQ(target.Lines.size(), 1u);
    const SeriesLine& out = *target.Lines[0];
    EXPECT_EQ(out.Name, "MACD");
    EXPECT_EQ(out.Kind, 3);
    EXPECT_EQ(out.Colour, 93001);
    EXPECT_EQ(out.ExplicitColour, 1);
    EXPECT_EQ(out.Width, 1);
    EXPECT_EQ(out.OwnScale, 1);
    EXPECT_EQ(out.Decimals, 3);
    // The chart reads the results' own columns: nothing is copied per item.
    EXPECT_EQ(out.SharedValues, nullptr);
    EXPECT_TRUE(out.Values.empty());
    // ItemAt reads through SharedColumns, which points at the source line itself; this is why
    // Values stays empty and SharedValues null.
    EXPECT_EQ(out.SharedColumns.get(), source.Lines[0].get());
    ASSERT_EQ(out.ItemCount(), 2u);
    EXPECT_EQ(out.ItemAt(0).Value, CHART_EMPTY_ITEM);
    EXPECT_EQ(out.ItemAt(0).Colour, 0);
    EXPECT_EQ(out.ItemAt(0).Flag, 0);
    EXPECT_EQ(out.ItemAt(0).Value2, 0);
    EXPECT_EQ(out.ItemAt(1).Value, 1.5);
    EXPECT_EQ(out.ItemAt(1).Colour, 0x0000FF);
    EXPECT_EQ(out.ItemAt(1).Flag, 1);
    EXPECT_EQ(out.ItemAt(1).Value2, -0.5);
}

// Converting a second time keeps the same target line object. Because that line reads the source's
// columns, changed and added bars show at once, and a replaced source line is bound in afresh.
TEST(ChartSeriesConvert, TheChartReadsLaterItemsInPlaceAndOtherLinesAfresh)
{
    quotes::SeriesGroup source;
    auto line = std::make_unique<quotes::SeriesLine>();
    line->Name = "MA5";
    line->Values = {1, 2, 3};
    source.Lines.push_back(std::move(line));
    SeriesGroup target;
    ConvertSeriesGroup(source, target);
    ASSERT_EQ(target.Lines.size(), 1u);
    const SeriesLine* shown = target.Lines[0];
    auto values = [&] {
        std::vector<double> got;
        for (std::size_t k = 0; k < target.Lines[0]->ItemCount(); ++k)
            got.push_back(target.Lines[0]->ItemAt(k).Value);
        return got;
    };

    // Bar 2 changed and bar 3 came: read as they now are.
    source.Lines[0]->Values[1] = 20;
    source.Lines[0]->Values[2] = 30;
    source.Lines[0]->Values.push_back(40);
    ConvertSeriesGroup(source, target);
    // The pointer is unchanged, so anything holding the shown line still sees the updated items.
    EXPECT_EQ(target.Lines[0], shown);
    EXPECT_EQ(values(), (std::vector<double>{1, 20, 30, 40}));

    // Other lines: the chart reads those.
    auto other = std::make_shared<quotes::SeriesLine>();
    other->Name = "MA10";
    other->Values = {5, 6};
    // The source slot now holds a different shared line, so after converting, the target's name
    // and columns follow that line instead of the old one.
    source.Lines[0] = other;
    ConvertSeriesGroup(source, target);
    EXPECT_EQ(values(), (std::vector<double>{5, 6}));
    EXPECT_EQ(target.Lines[0]->Name, "MA10");
    EXPECT_EQ(target.Lines[0]->SharedColumns, other);
}

TEST(ChartParamText, PrintsEachTypeItsOwnWay)
{
    FormulaParamList params;
    params.Add({"A", 0, "", 26.4});
    params.Add({"B", 1, "", 2.50});
    params.Add({"C", 1, "", 3.0});
    params.Add({"D", 2, "close", 0});
    params.Add({"E", 5, "", 0.7});
    params.Add({"F", 5, "", 2});
    EXPECT_EQ(std::string(FormatParamText(params)), "(26, 2.5, 3, close, False, True)");
    EXPECT_TRUE(FormatParamText(FormulaParamList()).IsEmpty());
}

// With pane -1 the control chooses the pane itself; MACD lands on Id 1, which makes two panes. The
// wait lasts until the converted first line holds one item per bar, 120 here.
TEST_F(ChartIndicatorsTest, ResultsReachTheChartConvertedWithValuesAndColours)
{
    ShowBars();
    ASSERT_EQ(ctrl.AddIndicatorByName("MACD", -1), 1);
    ASSERT_TRUE(uitest::PumpUntil([&] {
        FakeChart::Group* g = chart()->FindGroup("MACD");
        return g && g->Data && !g->Data->Lines.empty() && g->Data->Lines[0]->ItemCount() == 120;
    }));
    CFormulaItem* item = Item("MACD");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Id, 1);
    EXPECT_EQ(chart()->Panes, 2);
    const SeriesGroup* shown = chart()->FindGroup("MACD")->Data;
    // The pointer the chart holds is the group the control keeps for this item, so the control
    // must keep it alive as long as the chart shows it.
    EXPECT_EQ(shown, ctrl.ChartSeries(item));  // kept alive by the control
    EXPECT_EQ(shown->Name, std::string(FormatParamText(item->Params)));
    ASSERT_EQ(shown->Lines.size(), item->Series.Lines.size());
    for (std::size_t i = 0; i < shown->Lines.size(); ++i) {
        const quotes::SeriesLine& from = *item->Series.Lines[i];
        const SeriesLine& to = *shown->Lines[i];
        EXPECT_EQ(to.Name, from.Name);
        EXPECT_EQ(to.Kind, from.Kind);
        EXPECT_EQ(to.Colour, from.Colour);
        ASSERT_EQ(to.ItemCount(), from.Values.size());
        for (std::size_t k = 0; k < from.Values.size(); ++k) {
            EXPECT_EQ(to.ItemAt(k).Value, from.Values[k]);
            EXPECT_EQ(to.ItemAt(k).Colour, from.ColourAt(k));
        }
    }
}

// The strip lays out its item rectangles only after it is sized and painted, hence the wait before
// clicking. A second click on an indicator already shown adds nothing and no pane.
TEST_F(ChartIndicatorsTest, StripChoiceAddsOnceIntoANewPane)
{
    ShowBars();
    CTargetBar& strip = ctrl.TargetBar();
    strip.MoveWindow(0, 0, 800, 20);
    strip.UpdateWindow();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !strip.ItemRects().empty(); }));
    uitest::Click(&strip, QPoint(strip.ItemRects()[0].left + 3, 5));  // "MACD"
    ASSERT_TRUE(uitest::PumpUntil([&] { return Item("MACD") != nullptr; }));
    EXPECT_EQ(Item("MACD")->Id, 1);
    EXPECT_EQ(chart()->Panes, 2);
    uitest::Click(&strip, QPoint(strip.ItemRects()[0].left + 3, 5));
    // A second add has no visible sign to wait for, so a fixed pump lets any queued work run
    // before the counts are checked.
    uitest::Pump(50);
    EXPECT_EQ(ctrl.Formulas().size(), 1u);
    EXPECT_EQ(chart()->Panes, 2);
}

// Both indicators ask for a pane of their own choosing and both go to pane 0; the second replaces
// the first instead of stacking on it, and the pane count stays 1.
TEST_F(ChartIndicatorsTest, OverlayReplacesTheOverlayOnThePricePane)
{
    ShowBars();
    ctrl.AddIndicatorByName("MA", -1);
    ctrl.AddIndicatorByName("EMA", -1);
    EXPECT_EQ(Placement(), (P{{0, "EMA"}}));
    EXPECT_EQ(chart()->Panes, 1);
}

// The record holds a leading 1, a count of 4, then name and pane pairs. The unknown name is not
// kept, so three formulas wait until a contract is set and the chart rebuilt. The highest pane, 3,
// gives four panes, and pane 1 is left empty.
TEST_F(ChartIndicatorsTest, LayoutWithPanesZeroTwoThreeGivesFourPanes)
{
    ASSERT_TRUE(CreateCtrl());
    const std::string path = programDir.path() + "/layout.bin";
    {
        // Each block closes its archive and file at the brace, before the next block opens the
        // same path for reading.
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive out(&file, CArchive::store);
        out << 1 << 4;
        out << CString("MA") << 0 << CString("KDJ") << 2 << CString("RSI") << 3 << CString("NOSUCH") << 1;
    }
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
        CArchive in(&file, CArchive::load);
        ctrl.Serialize(in);
    }
    EXPECT_EQ(ctrl.PendingFormulas().size(), 3u);
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    EXPECT_EQ(chart()->Panes, 4);
    EXPECT_EQ(Placement(), (P{{0, "MA"}, {2, "KDJ"}, {3, "RSI"}}));
    EXPECT_TRUE(ctrl.PendingFormulas().empty());
}

// Cutting four panes to two drops KDJ on pane 3 and RSI on pane 2, and keeps VOL on pane 1.
TEST_F(ChartIndicatorsTest, FewerPanesRemoveTheIndicatorsOfTheHigherOnes)
{
    ShowBars();
    ctrl.SetPaneCount(4);
    ctrl.AddIndicatorByName("KDJ", 3);
    ctrl.AddIndicatorByName("RSI", 2);
    ctrl.AddIndicatorByName("VOL", 1);
    ctrl.SetPaneCount(2);
    EXPECT_EQ(Placement(), (P{{1, "VOL"}}));
    EXPECT_EQ(chart()->Panes, 2);
}

// A right button up with an empty hit opens the context menu; the chosen layout fills pane 1 with
// VOL and pane 2 with MACD. RememberedIndicators is static, so a control created afterwards starts
// with the same two formulas.
TEST_F(ChartIndicatorsTest, ThreePaneLayoutFromTheMenuFillsAndBecomesTheDefault)
{
    ShowBars();
    ChartHitInfo hit;
    AnswerMenu({Text(u"视图组合"), Text(u"3图组合")});
    // AnswerMenu is queued before this line because SendMessage runs the menu in its own loop and
    // returns only after the menu closes.
    ctrl.SendMessage(UM_CHART_RBUTTONUP, reinterpret_cast<WPARAM>(&hit), 0);
    EXPECT_EQ(chart()->Panes, 3);
    EXPECT_EQ(Placement(), (P{{1, "VOL"}, {2, "MACD"}}));
    const auto remembered = CCChartCtrl::RememberedIndicators();
    ASSERT_EQ(remembered.size(), 2u);

    CCChartCtrl second;
    ASSERT_TRUE(second.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 400, 300), &host, 102));
    second.SetContract(&Cu());
    second.RecreateChart();
    EXPECT_EQ(second.Formulas().size(), 2u);
    second.DestroyWindow();
}

// The click closes pane 2: KDJ goes, RSI moves down from pane 3 to pane 2, the panes go from four
// to three, and the remembered list follows.
TEST_F(ChartIndicatorsTest, ClosingPaneTwoOfFourMovesPaneThreeDown)
{
    ShowBars();
    ctrl.SetPaneCount(4);
    ctrl.AddIndicatorByName("VOL", 1);
    ctrl.AddIndicatorByName("KDJ", 2);
    ctrl.AddIndicatorByName("RSI", 3);
    ctrl.SendMessage(UM_CHART_CLICK, 2, 2);
    EXPECT_EQ(Placement(), (P{{1, "VOL"}, {2, "RSI"}}));
    EXPECT_EQ(chart()->Panes, 3);
    EXPECT_EQ(CCChartCtrl::RememberedIndicators().size(), 2u);
}

TEST_F(ChartIndicatorsTest, RemoveFromTheIndicatorMenuDropsItsPane)
{
    ShowBars();
    ctrl.AddIndicatorByName("KDJ", -1);
    const int group = Item("KDJ")->GroupId;
    // NextHit is what the chart answers to the control's next hit test; here it names KDJ's group,
    // so the left button up opens that indicator's menu.
    chart()->NextHit.Kind = 6;
    chart()->NextHit.Id = group;
    AnswerMenu({Text(u"移除")});
    ctrl.SendMessage(UM_CHART_LBUTTONUP, 10, 10);
    EXPECT_EQ(Item("KDJ"), nullptr);
    EXPECT_EQ(chart()->Panes, 1);
    // The chart is told to remove the group too; the Removed list must hold KDJ's group id.
    EXPECT_NE(std::find(chart()->Removed.begin(), chart()->Removed.end(), group), chart()->Removed.end());
}

// With no contract set, the context menu holds a single entry; after it closes the chart's
// crosshair is on.
TEST_F(ChartIndicatorsTest, ContextMenuWithoutContractOffersOnlyThePicker)
{
    ASSERT_TRUE(CreateCtrl());
    QStringList seen;
    ChartHitInfo hit;
    AnswerMenu({}, &seen);
    ctrl.SendMessage(UM_CHART_RBUTTONUP, reinterpret_cast<WPARAM>(&hit), 0);
    EXPECT_EQ(seen, QStringList{Text(u"选择合约")});
    EXPECT_TRUE(chart()->Crosshair);
}

// QStringList compares in order, so the nine entries must appear exactly in this sequence.
TEST_F(ChartIndicatorsTest, ContextMenuOfAContractListsItsCommands)
{
    ShowBars();
    ctrl.ShowStripAlways = true;
    QStringList seen;
    ChartHitInfo hit;
    AnswerMenu({}, &seen);
    ctrl.SendMessage(UM_CHART_RBUTTONUP, reinterpret_cast<WPARAM>(&hit), 0);
    const QStringList expected = {Text(u"选择合约"), Text(u"加入自选"), Text(u"查找K线"), Text(u"行情回放"),
                                  Text(u"K线反转"), Text(u"视图组合"), Text(u"加载指标"), Text(u"上下拆分"),
                                  Text(u"左右拆分")};
    EXPECT_EQ(seen, expected);
}

// The chosen entry is posted, not sent, to the parent, hence the wait; its lParam must be 3002.
TEST_F(ChartIndicatorsTest, InvertPostsTheToolbarCommandToTheParent)
{
    ShowBars();
    ChartHitInfo hit;
    AnswerMenu({Text(u"K线反转")});
    ctrl.SendMessage(UM_CHART_RBUTTONUP, reinterpret_cast<WPARAM>(&hit), 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return host.CountOf(UM_TOOLBAR_CLICK) == 1; }));
    EXPECT_EQ(host.messages.back().L, 3002);
}

// Commands is cleared first, so only what this menu's choice sends to the chart is compared; a hit
// of kind 3 gives the menu that lists this entry.
TEST_F(ChartIndicatorsTest, ShapeMenuCommandsReachTheChart)
{
    ShowBars();
    ChartHitInfo hit;
    hit.Kind = 3;
    AnswerMenu({Text(u"全部删除")});
    chart()->Commands.clear();
    ctrl.SendMessage(UM_CHART_RBUTTONUP, reinterpret_cast<WPARAM>(&hit), 0);
    EXPECT_EQ(chart()->Commands, std::vector<int>{25});
}

// A replay chart (a replay cell, or a live chart while market replay feeds
// it) tells its chart that it shows the past up to its last bar, so that
// drawings reaching past that bar wait for it; a live chart tells it so too.
TEST_F(ChartIndicatorsTest, ReplayChartsTellTheChartTheirBarsEndThePast)
{
    ShowBars();
    // Scans from the newest command and returns the latest replay-cut or live command, or 0 if
    // neither was sent.
    auto told = [&] {
        for (auto it = chart()->Commands.rbegin(); it != chart()->Commands.rend(); ++it)
            if (*it == CHART_COMMAND_REPLAY_CUT || *it == CHART_COMMAND_LIVE)
                return *it;
        return 0;
    };
    EXPECT_EQ(told(), CHART_COMMAND_LIVE);
    StandInMarketReplay& replay = MarketReplayStandIn();
    // The replay state is read when the chart is rebuilt: Playing and Paused give the replay cut,
    // Stopped gives live.
    for (int state : {IMarketReplay::Playing, IMarketReplay::Paused, IMarketReplay::Stopped}) {
        replay.State = state;
        ctrl.RecreateChart();
        EXPECT_EQ(told(), state == IMarketReplay::Stopped ? CHART_COMMAND_LIVE : CHART_COMMAND_REPLAY_CUT) << state;
    }
    // The loop leaves the replay stopped, so the replay cut expected after this line comes from
    // Mode 2 alone.
    ctrl.Mode = 2;
    ctrl.RecreateChart();
    EXPECT_EQ(told(), CHART_COMMAND_REPLAY_CUT) << "a replay cell";
}

TEST_F(ChartIndicatorsTest, TitleStripClickGoesToTheParent)
{
    ASSERT_TRUE(CreateCtrl());
    // Of the two clicks only one reaches the parent: the test expects exactly one UM_CHART_CLICK
    // at the host.
    ctrl.SendMessage(UM_CHART_CLICK, CHART_CLICK_STRIP, 0);
    ctrl.SendMessage(UM_CHART_CLICK, CHART_CLICK_ICON, 7);
    EXPECT_TRUE(uitest::PumpUntil([&] { return host.CountOf(UM_CHART_CLICK) == 1; }));
}

// The switch box asks the K-line window to switch charts; only the price
// pane's close box closes the workspace pane.
TEST_F(ChartIndicatorsTest, SwitchBoxGoesToTheParentAndClosesNothing)
{
    // Three windows are chained: pane is the parent of window, and window is the parent of the
    // control. The switch click is posted to the direct parent only, and the close click posts
    // UM_SPLIT_WINDOW with W 2 to the pane above it.
    ChartHost pane;
    ASSERT_TRUE(pane.CreateTop(800, 600));
    ChartHost window;
    ASSERT_TRUE(window.Create(nullptr, "", WS_CHILD, CRect(0, 0, 800, 600), &pane, 7));
    CCChartCtrl inner;
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 800, 600), &window, 101));
    inner.SendMessage(UM_CHART_CLICK, CHART_CLICK_SWITCH, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return window.CountOf(UM_CHART_CLICK) == 1; }));
    EXPECT_EQ(window.messages.back().W, CHART_CLICK_SWITCH);
    EXPECT_EQ(pane.CountOf(UM_SPLIT_WINDOW), 0);
    inner.SendMessage(UM_CHART_CLICK, CHART_CLICK_CLOSE, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pane.CountOf(UM_SPLIT_WINDOW) == 1; }));
    EXPECT_EQ(pane.messages.back().W, 2u);
    // The windows are destroyed from the innermost out, each child before its parent.
    inner.DestroyWindow();
    window.DestroyWindow();
    pane.DestroyWindow();
}

// New charts start with the program's default list; an intraday chart with
// its minute volume, and its changes leave that list alone.
TEST_F(ChartIndicatorsTest, NewChartsStartWithTheirDefaults)
{
    // The default list is reset first, so the remembered indicators of earlier tests do not decide
    // what this new chart starts with.
    IndicatorListStandIn().Reset();
    market.MakeDailyBars(60);
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    EXPECT_EQ(Placement(), (P{{0, "MA"}, {1, "VOL"}, {2, "MACD"}}));
    EXPECT_EQ(chart()->Panes, 3);

    CCChartCtrl intraday;
    // The period is set before Create, so the intraday defaults apply from the start.
    intraday.SetPeriod(0, 1);
    ASSERT_TRUE(intraday.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 400, 300), &host, 102));
    intraday.SetContract(&Cu());
    intraday.RecreateChart();
    std::vector<std::pair<int, std::string>> placed;
    for (CFormulaItem* item : intraday.Formulas())
        placed.emplace_back(item->Id, item->Name.ToStdString());
    // The catalogue has no "RedGreenBar": the volume pane alone.
    EXPECT_EQ(placed, (P{{1, "VOL"}}));
    EXPECT_EQ(intraday.Formulas().back()->Formula->AltVolume, 1) << "volume of minutes";
    // Closing pane 1 empties the intraday chart, yet the remembered K-line list keeps its three
    // entries.
    intraday.SendMessage(UM_CHART_CLICK, CHART_CLICK_CLOSE, 1);
    EXPECT_TRUE(intraday.Formulas().empty());
    EXPECT_EQ(CCChartCtrl::RememberedIndicators().size(), 3u) << "the K-line list stays";
    intraday.DestroyWindow();
}

// Removing an indicator from its menu drops its pane; the indicators above
// move down with their panes, so the next pick replaces what is shown in the
// last pane instead of stacking on it.
TEST_F(ChartIndicatorsTest, RemovingAnIndicatorRenumbersTheHigherPanes)
{
    // After KDJ is removed, RSI moves from pane 3 to pane 2 and the remembered list matches. MACD
    // with pane -1 then replaces RSI in the last pane instead of opening a pane 3.
    ShowBars();
    ctrl.SetPaneCount(4);
    ctrl.AddIndicatorByName("VOL", 1);
    ctrl.AddIndicatorByName("KDJ", 2);
    ctrl.AddIndicatorByName("RSI", 3);
    chart()->NextHit.Kind = 6;
    chart()->NextHit.Id = Item("KDJ")->GroupId;
    AnswerMenu({Text(u"移除")});
    ctrl.SendMessage(UM_CHART_LBUTTONUP, 10, 10);
    EXPECT_EQ(Placement(), (P{{1, "VOL"}, {2, "RSI"}}));
    EXPECT_EQ(chart()->Panes, 3);
    EXPECT_EQ(CCChartCtrl::RememberedIndicators(), (std::vector<std::pair<int, CString>>{{1, "VOL"}, {2, "RSI"}}));
    ctrl.AddIndicatorByName("MACD", -1);
    EXPECT_EQ(Placement(), (P{{1, "VOL"}, {2, "MACD"}}));
}

// An average line is switched off in the parameter dialog by a period of 0:
// typed into MA's third edit, the chart shows the five other lines named by
// their periods, each in the colour of its position. RSI refuses the same 0.
TEST_F(ChartIndicatorsTest, AnAverageOfPeriodZeroLeavesItsLineOut)
{
    ShowBars();
    // Returns the name and colour of each line of the chart's group, or an empty list when the
    // chart has no such group or it has no data.
    auto lines = [&](const char* name) {
        std::vector<std::pair<std::string, int>> out;
        if (FakeChart::Group* g = chart()->FindGroup(name); g && g->Data)
            for (const auto& line : g->Data->Lines)
                out.emplace_back(line->Name, line->Colour);
        return out;
    };
    // The real dialog, opened from the indicator's menu, gets the text typed
    // into one edit and "确定"; a refusal's message is answered and the
    // dialog then cancelled.
    int index = 0;
    const char* typed = "";
    CString refusal;
    auto& hook = ChartDialogHooks::Instance().EditParams;
    // The hook is saved here and restored after the last dialog use, so later tests get the usual
    // parameter editing.
    const auto saved = hook;
    // The hook queues a driver and then runs the real dialog modally. The driver types into edit
    // IDC_PARAM_FIRST_EDIT + index, queues a second driver for a possible message box, and presses
    // OK.
    hook = [&](CWnd* owner, const CString& formula, FormulaParamList& params, bool& save) {
        uitest::RunSoon([&] {
            CDlgModiParams* dialog = nullptr;
            ASSERT_TRUE(uitest::PumpUntil([&] { return (dialog = uitest::FindVisible<CDlgModiParams>()) != nullptr; }));
            dialog->SetDlgItemText(IDC_PARAM_FIRST_EDIT + static_cast<UINT>(index), typed);
            bool answered = false;
            uitest::RunSoon([&] {
                CMyMessageBox* box = nullptr;
                // The second driver stops waiting once answered is set, which happens when OK
                // returned with no message box shown.
                ASSERT_TRUE(uitest::PumpUntil(
                    [&] { return answered || (box = uitest::FindVisible<CMyMessageBox>()) != nullptr; }));
                if (!box)
                    return;
                refusal = box->m_strText;
                box->EndDialog(IDOK);
            });
            dialog->SendMessage(WM_COMMAND, IDOK, 0);
            answered = true;
            // A refused value leaves the dialog open after its message is closed, so the driver
            // cancels it.
            if (dialog->IsWindowVisible())
                dialog->EndDialog(IDCANCEL);
        });
        return CDlgModiParams::Edit(owner, formula, params, save);
    };
    auto editFromMenu = [&](const char* name, int edit, const char* text) {
        index = edit;
        typed = text;
        refusal.Empty();
        chart()->NextHit.Kind = 6;
        chart()->NextHit.Id = Item(name)->GroupId;
        AnswerMenu({Text(u"参数设置")});
        ctrl.SendMessage(UM_CHART_LBUTTONUP, 10, 10);
    };
    using L = std::vector<std::pair<std::string, int>>;
    // MA on pane 0 starts with six lines.
    ASSERT_EQ(ctrl.AddIndicatorByName("MA", 0), 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return lines("MA").size() == 6; }));
    // Setting the third period to 0 leaves five lines, and their colours keep their positions: 0,
    // 1, 3, 4, 5, skipping 2. The stored parameter becomes 0.
    editFromMenu("MA", 2, "0");
    ASSERT_EQ(std::string(refusal), "") << "the average's 0 is taken";
    ASSERT_TRUE(uitest::PumpUntil([&] { return lines("MA").size() == 5; })) << ::testing::PrintToString(lines("MA"));
    EXPECT_EQ(lines("MA"), (L{{"MA5", 0}, {"MA10", 1}, {"MA30", 3}, {"MA60", 4}, {"MA90", 5}}));
    EXPECT_EQ(Item("MA")->Params[2].Value, 0);

    ctrl.SetPaneCount(2);
    ASSERT_EQ(ctrl.AddIndicatorByName("RSI", 1), 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return lines("RSI").size() == 1; }));
    // RSI refuses 0 with a message, and its first parameter keeps 6.
    editFromMenu("RSI", 0, "0");
    hook = saved;
    EXPECT_EQ(refusal, "参数N1不能小于1");
    EXPECT_EQ(Item("RSI")->Params[0].Value, 6);
}

// The indicator menu runs its own loop: an indicator removed meanwhile (a
// data reset, a re-creation) is not touched once the menu returns; the
// choice does nothing.
TEST_F(ChartIndicatorsTest, AnIndicatorGoneWhileItsMenuIsOpenIsLeftAlone)
{
    ShowBars();
    ctrl.SetPaneCount(3);
    ctrl.AddIndicatorByName("KDJ", 2);
    int edits = 0;
    auto& hook = ChartDialogHooks::Instance().EditParams;
    const auto saved = hook;
    // The hook only counts calls and opens no dialog; an edit reached after the removal would show
    // up as a count above 0.
    hook = [&](CWnd*, const CString&, FormulaParamList&, bool&) {
        ++edits;
        return false;
    };
    chart()->NextHit.Kind = 6;
    chart()->NextHit.Id = Item("KDJ")->GroupId;
    // The driver removes KDJ while its menu is still open, then picks the parameter entry, so the
    // menu returns a choice for an indicator that is gone.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ctrl.RemoveFormula(Item("KDJ"));
        for (QAction* action : menu->actions())
            if (action->text() == Text(u"参数设置"))
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    ctrl.SendMessage(UM_CHART_LBUTTONUP, 10, 10);
    hook = saved;
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(Item("KDJ"), nullptr);
}

// A layout record is read from a file: a damaged count places at most a
// chart's worth of indicators, and entries with impossible panes are skipped.
TEST_F(ChartIndicatorsTest, LayoutCountsAreBounded)
{
    ASSERT_TRUE(CreateCtrl());
    const std::string path = programDir.path() + "/huge.bin";
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive out(&file, CArchive::store);
        // The count claims 0x7FFFFFFF entries, but only 202 follow. VOL on pane 99 and MACD on
        // pane -5 are skipped. The expected MAX_STORED_INDICATORS - 2 shows the bound counts those
        // two skipped entries as well, as long as the written entries reach it.
        out << 1 << 0x7FFFFFFF;
        out << CString("VOL") << 99 << CString("MACD") << -5;
        for (int i = 0; i < 200; ++i)
            out << CString("MA") << 0;
    }
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CArchive in(&file, CArchive::load);
    ctrl.Serialize(in);
    EXPECT_EQ(ctrl.PendingFormulas().size(), static_cast<size_t>(CCChartCtrl::MAX_STORED_INDICATORS - 2));
    for (const FormulaInfo& info : ctrl.PendingFormulas())
        EXPECT_EQ(info.Id, 0);
}

TEST_F(ChartIndicatorsTest, DrawingsOfCodesThatAreNoPlainNameAreNotRead)
{
    ShowBars();
    // A plain contract's drawings are read from a file named from its codes that ends in ".shape".
    EXPECT_TRUE(chart()->ShapesPath.find("SHFE_CU_2501_5_1.shape") != std::string::npos) << chart()->ShapesPath;
    for (const char* month : {"../../x", "25/01", "..", "2501 "}) {
        DC_Contract odd = Cu();
        // snprintf cuts the text to fit Month. Each odd month (a path climb, a slash, dots, a
        // trailing space) must give an empty drawings path, and loading then reads nothing.
        std::snprintf(odd.Month, sizeof odd.Month, "%s", month);
        ctrl.SetContract(&odd);
        EXPECT_TRUE(ctrl.DrawingsPath().IsEmpty()) << month;
        chart()->ShapesPath.clear();
        ctrl.LoadDrawings();
        EXPECT_TRUE(chart()->ShapesPath.empty()) << month;
    }
}

TEST_F(ChartIndicatorsTest, BillTradesOfTheContractBecomeMarks)
{
    ShowBars();
    StandInBillReplay& bill = BillReplayStandIn();
    TradeDetail trade;
    trade.Id = 0x100000007LL;
    trade.BreedCode = "CU";
    trade.Month = "2501";
    trade.Time = 1704250000;
    trade.TradingDay = 20240103;
    trade.Direction = 'B';
    trade.Offset = 'O';
    trade.Volume = 2;
    trade.Price = 68100;
    // The mark's trade id comes out as 7 although the trade's id is 0x100000007, as the
    // expectation shows; side and volume are copied over.
    bill.Trades.push_back(trade);
    // A trade of another month of the breed is no mark of this chart.
    trade.Id = 0x100000009LL;
    trade.Month = "2502";
    // Only the 2501 trade matches the contract, so one mark is expected out of two trades.
    bill.Trades.push_back(trade);
    bill.NotifyBillChanged();
    ASSERT_EQ(chart()->Marks.size(), 1u);
    EXPECT_EQ(chart()->Marks[0].TradeId, 7);
    EXPECT_EQ(chart()->Marks[0].Side, 'B');
    EXPECT_EQ(chart()->Marks[0].Volume, 2);
    EXPECT_EQ(chart()->Marks[0].NoteSource, static_cast<IPiZhuMgr*>(&bill));
    // After the bill is emptied and the change notified, the marks are cleared rather than kept.
    bill.Reset();
    bill.NotifyBillChanged();
    EXPECT_TRUE(chart()->Marks.empty());
}

// Without bill replay installed the control joins no bill and draws no marks,
// while the stand-in of bill replay holds a trade of the contract.
TEST_F(ChartIndicatorsTest, WithoutBillReplayTheChartShowsNoMarks)
{
    // The service is removed before the control is created, so the control never joins the bill.
    // Neither the bill's notification nor a direct OnBillChanged draws marks, and the listener
    // count stays unchanged.
    InstalledService<IBillReplay>::Install(nullptr);
    StandInBillReplay& bill = BillReplayStandIn();
    const std::size_t listeners = bill.ListenerCount();
    ShowBars();
    TradeDetail trade;
    trade.Id = 0x100000008LL;
    trade.BreedCode = "CU";
    trade.Month = "2501";
    trade.Time = 1704250000;
    trade.Direction = 'S';
    trade.Offset = 'C';
    bill.Trades.push_back(trade);
    bill.NotifyBillChanged();
    ctrl.OnBillChanged();
    EXPECT_TRUE(chart()->Marks.empty());
    EXPECT_EQ(bill.ListenerCount(), listeners);
    // The control is destroyed before the services are installed again, so later tests start with
    // the usual set.
    ctrl.DestroyWindow();
    InstallServiceStandIns();
}

// A chart leaves the bill replay it joined however it goes: its window closed
// first or the control deleted with its window up, and whether or not bill
// replay is still installed by then. One left in the set would be told of the
// next bill after it is gone.
TEST_F(ChartIndicatorsTest, AChartGoneLeavesTheBillReplayItJoined)
{
    StandInBillReplay& bill = BillReplayStandIn();
    // Each of the four combinations installs the services afresh, checks that creating the chart
    // adds one listener, and checks that the count is back to its old value once the chart is
    // deleted.
    for (bool removedFirst : {false, true}) {
        for (bool deletedWithWindowUp : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "removed first " << removedFirst << ", deleted with window up "
                                              << deletedWithWindowUp);
            InstallServiceStandIns();
            const std::size_t before = bill.ListenerCount();
            auto* chart = new CCChartCtrl;
            ASSERT_TRUE(chart->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 200, 100), &host, 102));
            EXPECT_EQ(bill.ListenerCount(), before + 1);
            if (removedFirst)
                InstalledService<IBillReplay>::Install(nullptr);
            if (!deletedWithWindowUp)
                chart->DestroyWindow();
            delete chart;
            InstallServiceStandIns();
            EXPECT_EQ(bill.ListenerCount(), before);
        }
    }
    // Brought up without bill replay, it joins none and leaves none.
    InstalledService<IBillReplay>::Install(nullptr);
    const std::size_t before = bill.ListenerCount();
    auto* chart = new CCChartCtrl;
    ASSERT_TRUE(chart->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 200, 100), &host, 102));
    InstallServiceStandIns();
    EXPECT_EQ(bill.ListenerCount(), before);
    delete chart;
    EXPECT_EQ(bill.ListenerCount(), before);
}

class KHostChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chart factory is set before Create, so ctrl.Chart() is a FakeChart. TearDown
        // destroys the control before its KHost parent and clears the factory; ctrl is declared
        // after kline, so it is also destructed first.
        CCChartCtrl::SetChartFactory(CreateFakeChart, DeleteFakeChart);
        ASSERT_TRUE(kline.CreateTop(400, 300));
        ASSERT_TRUE(ctrl.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 400, 300), &kline, 101));
    }
    void TearDown() override
    {
        ctrl.DestroyWindow();
        kline.DestroyWindow();
        CCChartCtrl::SetChartFactory(nullptr, nullptr);
    }
    TestProgramDir programDir;
    BarMarket market;
    KHost kline;
    CCChartCtrl ctrl;
};

TEST_F(KHostChartTest, WheelStepsTheWindowsContractBothWays)
{
    // The wheel delta travels as a 16-bit value: 120 steps forward, and -120 (sent as 0xFF88)
    // steps back, which gives steps {true, false}.
    ctrl.SendMessage(UM_CHART_WHEEL, static_cast<WPARAM>(static_cast<unsigned short>(120)), 0);
    ctrl.SendMessage(UM_CHART_WHEEL, static_cast<WPARAM>(static_cast<unsigned short>(-120)), 0);
    EXPECT_EQ(kline.steps, (std::vector<bool>{true, false}));
}

TEST_F(KHostChartTest, LinkButtonTogglesAndShowsTheNewState)
{
    // The cast holds because the fixture's factory made the chart; the max button is already shown
    // after Create, and one UM_CHART_MAX_BUTTON message calls ToggleLinked once.
    auto* chart = static_cast<FakeChart*>(ctrl.Chart());
    EXPECT_TRUE(chart->MaxShown);
    ctrl.SendMessage(UM_CHART_MAX_BUTTON, 2, 0);
    EXPECT_EQ(kline.toggles, 1);
}

}  // namespace
