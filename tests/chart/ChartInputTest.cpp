/*
 * Drives the chart's input handling through its window messages and public calls. It covers zoom
 * steps and the wheel, crosshair keys, the click-or-drag threshold, buttons and close crosses,
 * splitters, rubber-band region commands, and axis drags. After each step it checks the visible
 * range and the notifications the host recorded. Notifications that the chart posts are read only
 * after Flush. Every test builds a fresh chart through ChartFixture.
 */
#include "chart/CandleSeries.h"
#include "chart/ChartStyle.h"
#include "tests/chart/ChartFixture.h"

#include <QPoint>

namespace {

TEST_F(ChartFixture, ZoomInSteps)
{
    CreateKLine(200);
    struct Case {
        int first, last;
        std::pair<int, int> expected;
        const char* why;
    } cases[] = {
        {100, 114, {102, 112}, "15 bars before the end: an 11-bar view on the old middle"},
        {185, 199, {195, 204}, "15 bars ending at the last bar: the last 5 bars and the margin"},
        {100, 109, {100, 109}, "10 bars: nothing changes"},
        {0, 199, {40, 204}, "a view ending at the last bar drops twice the step on the left"},
    };
    for (const Case& c : cases) {
        chart.SetVisibleRange(c.first, c.last);
        chart.ZoomIn();
        EXPECT_EQ(View(), c.expected) << c.why;
    }
}

TEST_F(ChartFixture, ZoomOutAtTheFirstBarAsksForHistory)
{
    CreateKLine(200);
    chart.SetVisibleRange(50, 149);
    chart.ZoomOut();
    // The view grows by 10 bars on each side, from 100 to 120 bars, and the new width becomes the
    // default bar count.
    EXPECT_EQ(View(), std::make_pair(40, 159));
    EXPECT_EQ(chart.GetDefaultBarCount(), 120);
    chart.SetVisibleRange(0, 99);
    chart.ZoomOut();
    Flush();
    // At bar 0 the chart asks the host for older bars instead of widening the view.
    EXPECT_EQ(host.Count(UM_CHART_NEED_HISTORY), 1);
    EXPECT_EQ(View(), std::make_pair(0, 99)) << "the view waits for the older bars";
    chart.SetNoMoreHistory(true);
    chart.ZoomOut();
    Flush();
    EXPECT_EQ(host.Count(UM_CHART_NEED_HISTORY), 1);
    // Once there is no more history, no second request is posted, and the view grows only to the
    // right, by 10 bars.
    EXPECT_EQ(View(), std::make_pair(0, 109));
}

TEST_F(ChartFixture, WheelZoomsOrGoesToTheHost)
{
    CreateKLine(200);
    chart.SetVisibleRange(50, 149);
    // WM_MOUSEWHEEL keeps the delta in the high word: -120 is cast to WORD and shifted into bits
    // 16..31.
    Window()->SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)) << 16, 0);
    EXPECT_EQ(View(), std::make_pair(40, 159)) << "wheel back zooms out";
    // After this layout call the wheel stops zooming and is posted to the host instead.
    chart.SetLayout(2, 1, 0);
    Window()->SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)) << 16, 0);
    Flush();
    ASSERT_EQ(host.Count(UM_CHART_WHEEL), 1);
    EXPECT_EQ(static_cast<short>(host.Last(UM_CHART_WHEEL)->w), -120) << "sign-extended delta";
    EXPECT_EQ(View(), std::make_pair(40, 159));
}

TEST_F(ChartFixture, IntradayArrowsOnlyNotifyTheHost)
{
    CreateIntraday(120);
    // Up and Down are recorded in the order they were sent, with 1 and 2 in w. Indexing
    // messages[0] and [1] relies on no other message being recorded.
    Window()->SendMessage(WM_KEYDOWN, VK_UP, 0);
    Window()->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    Flush();
    ASSERT_EQ(host.Count(UM_CHART_ZOOM_KEY), 2);
    EXPECT_EQ(host.messages[0].w, 1u);
    EXPECT_EQ(host.messages[1].w, 2u);
}

TEST_F(ChartFixture, ArrowKeysWalkTheCrosshair)
{
    CreateKLine(200);
    chart.SetVisibleRange(100, 149);
    // End places the crosshair on the view's last bar.
    Window()->SendMessage(WM_KEYDOWN, VK_END, 0);
    EXPECT_TRUE(chart.CrosshairShown);
    EXPECT_EQ(chart.CrosshairBar, 149);
    EXPECT_FALSE(Window()->MouseArmed) << "the next mouse move is the pointer the keys moved";
    Window()->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(chart.CrosshairBar, 150);
    EXPECT_EQ(View(), std::make_pair(101, 150)) << "passing the view's end shifts it";
    // Home moves to the first visible bar, 101. Left then reaches 100, and the view shifts back by
    // one to 100..149.
    Window()->SendMessage(WM_KEYDOWN, VK_HOME, 0);
    Window()->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(chart.CrosshairBar, 100);
    EXPECT_EQ(View(), std::make_pair(100, 149));
    DC_KData bar;
    ASSERT_TRUE(chart.GetCursorBar(&bar));
    EXPECT_EQ(bar.Time, bars[100].Time);
    chart.SetVisibleRange(0, 49);
    // Left at bar 0 asks the host for older bars.
    Window()->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    Flush();
    EXPECT_EQ(host.Count(UM_CHART_NEED_HISTORY), 1);
}

TEST_F(ChartFixture, ClickOrDragDecidedAtFourPixels)
{
    CreateKLine(200);
    Flush();
    // The empty right margin: no candle to select, so the click reaches the crosshair.
    QPoint p(Pane(0)->PlotRect.right - 11, Pane(0)->PlotRect.top + 40);
    uitest::MousePress(Window(), p);
    uitest::MouseMove(Window(), p + QPoint(3, 0));
    uitest::MouseRelease(Window(), p + QPoint(3, 0));
    Flush();
    ASSERT_EQ(host.Count(UM_CHART_LBUTTONUP), 1) << "3 pixels is a click";
    // The release point is reported with x in w and y in l.
    EXPECT_EQ(host.Last(UM_CHART_LBUTTONUP)->w, static_cast<WPARAM>(p.x() + 3));
    EXPECT_EQ(host.Last(UM_CHART_LBUTTONUP)->l, p.y());
    EXPECT_TRUE(chart.CrosshairShown) << "a click in the plot toggles the crosshair";
    uitest::MousePress(Window(), p);
    uitest::MouseMove(Window(), p + QPoint(4, 0));
    uitest::MouseRelease(Window(), p + QPoint(4, 0));
    Flush();
    EXPECT_EQ(host.Count(UM_CHART_LBUTTONUP), 1) << "4 pixels is a drag";
    // A 4-pixel drag makes a band too narrow to keep.
    EXPECT_TRUE(Pane(0)->RubberBand.IsRectEmpty()) << "a band under 51 pixels opens no menu";
}

TEST_F(ChartFixture, RightPressEndsALeftDrag)
{
    CreateKLine(200);
    Flush();
    uitest::MousePress(Window(), QPoint(300, 200));
    uitest::MouseMove(Window(), QPoint(320, 220));
    ASSERT_TRUE(Window()->Dragging);
    // A right press during a left drag clears both the drag and the left button state. The
    // releases after it only finish the sequence.
    uitest::MousePress(Window(), QPoint(320, 220), Qt::RightButton);
    EXPECT_FALSE(Window()->Dragging);
    EXPECT_FALSE(Window()->LeftButton);
    uitest::MouseRelease(Window(), QPoint(320, 220), Qt::RightButton);
    uitest::MouseRelease(Window(), QPoint(320, 220));
}

TEST_F(ChartFixture, LosingTheFocusEndsADrag)
{
    CreateKLine(200);
    Flush();
    uitest::MousePress(Window(), QPoint(300, 200));
    uitest::MouseMove(Window(), QPoint(330, 200));
    ASSERT_TRUE(Window()->Dragging);
    // Losing focus clears the drag and the button state without any release.
    Window()->SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(Window()->Dragging);
    EXPECT_FALSE(Window()->ButtonDown);
}

TEST_F(ChartFixture, RightClickOnEmptySpaceReportsNothing)
{
    CreateKLine(200);
    Flush();
    GrabWindow(chart.GetHwnd());
    QPoint p(Pane(0)->PlotRect.right - 6, Pane(0)->PlotRect.top + 30);
    uitest::MousePress(Window(), p, Qt::RightButton);
    uitest::MouseRelease(Window(), p, Qt::RightButton);
    Flush();
    ASSERT_EQ(host.Count(UM_CHART_RBUTTONUP), 1);
    // Empty space reports hit kind 0 and id -1, with the client point of the click.
    EXPECT_EQ(host.hitKind, 0);
    EXPECT_EQ(host.hitId, -1);
    EXPECT_EQ(host.hitX, p.x());
    EXPECT_EQ(host.hitY, p.y());
}

TEST_F(ChartFixture, ButtonsAndCrossesNotifyTheHost)
{
    CreateKLine(200);
    chart.AddPane();
    chart.SetMaxButton(true, false);
    chart.ShowSwitchStrip(true);
    // The returned index counts the pane's event icons, and the 77 passed here comes back in l
    // when the icon is clicked.
    int icon = chart.AddButton(0, 0, 190, 0, "事件", "提示", 77);
    EXPECT_EQ(icon, 0);
    chart.MouseMove(CPoint(400, 250));
    GrabWindow(chart.GetHwnd());
    chart.Click(chart.MaxButtonRect.CenterPoint(), true);
    chart.Click(chart.SwitchBoxRect.CenterPoint(), true);
    chart.Click(Pane(1)->CloseRect.CenterPoint(), true);
    chart.Click(Pane(0)->EventIcons[0].HitRect.CenterPoint(), true);
    chart.MouseMove(CPoint(795, 250));
    GrabWindow(chart.GetHwnd());
    chart.Click(chart.SideArrowRect.CenterPoint(), true);
    // Exactly five notifications, one per click, in click order; the expectations below check them
    // by index.
    ASSERT_EQ(host.messages.size(), 5u);
    chart.Redraw();
    GrabWindow(chart.GetHwnd());
    size_t tips = chart.Tips.size();
    chart.MouseMove(CPoint(401, 251));
    GrabWindow(chart.GetHwnd());
    // Repainting and moving the pointer again must not add entries to Tips.
    EXPECT_EQ(chart.Tips.size(), tips) << "repaints register no tip twice";
    chart.MouseMove(Pane(0)->EventIcons[0].HitRect.CenterPoint());
    ASSERT_TRUE(Pane(0)->Tip) << "the event icon's text and tip show in the tip window";
    EXPECT_TRUE(Pane(0)->Tip->IsWindowVisible());
    EXPECT_EQ(std::string(Pane(0)->Tip->Title), "事件");
    EXPECT_EQ(std::string(Pane(0)->Tip->Text), "提示");
    EXPECT_EQ(host.messages[0].id, UM_CHART_MAX_BUTTON);
    EXPECT_EQ(host.messages[0].w, 2u);
    EXPECT_EQ(host.messages[1].id, UM_CHART_CLICK);
    EXPECT_EQ(host.messages[1].w, CHART_CLICK_SWITCH) << "the switch box is no close box";
    EXPECT_EQ(host.messages[1].l, 0);
    EXPECT_EQ(host.messages[2].w, CHART_CLICK_CLOSE);
    EXPECT_EQ(host.messages[2].l, 1) << "close cross of pane 1";
    EXPECT_EQ(host.messages[3].w, CHART_CLICK_ICON);
    EXPECT_EQ(host.messages[3].l, 77);
    EXPECT_EQ(host.messages[4].w, CHART_CLICK_STRIP) << "the side arrow";
}

TEST_F(ChartFixture, DoubleClickMaximisesALowerPane)
{
    CreateKLine(200);
    chart.AddPane();
    CPoint inPane1 = Pane(1)->PlotRect.CenterPoint();
    chart.DoubleClick(inPane1, true);
    EXPECT_EQ(chart.MaximisedPane, -1) << "two panes never maximise";
    chart.AddPane();
    CPoint inPane2 = Pane(2)->PlotRect.CenterPoint();
    // A double-click maximises a pane only when there are at least three panes. While pane 2 is
    // maximised, pane 1 shrinks to its caption height.
    chart.DoubleClick(inPane2, true);
    EXPECT_EQ(chart.MaximisedPane, 2);
    EXPECT_EQ(Pane(1)->Rect.Height(), GetChartStyleObjects().CaptionHeight);
    chart.DoubleClick(Pane(2)->PlotRect.CenterPoint(), true);
    EXPECT_EQ(chart.MaximisedPane, -1);
    // Restoring gives pane 1 about 12% of the 500-pixel area, which is 60 pixels.
    EXPECT_NEAR(Pane(1)->Rect.Height(), 500 * 0.12, 1.0);
}

TEST_F(ChartFixture, SplitterLimits)
{
    CreateKLine(200);
    chart.AddPane();
    int caption = GetChartStyleObjects().CaptionHeight, axis = GetChartStyleObjects().TimeAxisHeight;
    int y = Pane(0)->Rect.bottom;
    // The splitter is found 5 pixels below pane 0's bottom edge.
    ASSERT_EQ(chart.SplitterAt(y + 5), 0);
    // Dragging the splitter to the top cannot shrink pane 0 below its caption plus the time axis.
    chart.DragMove(CPoint(300, y), CPoint(300, 0), true);
    chart.DragEnd(CPoint(300, y), CPoint(300, 0), true);
    EXPECT_GE(Pane(0)->Rect.Height(), caption + axis) << "pane 0 keeps its caption and the time axis";
    double ratios[2];
    chart.GetPaneRatios(ratios, 2);
    EXPECT_NEAR(ratios[0] + ratios[1], 1.0, 1e-9);
    chart.AddPane();
    double squeezed[3] = {0.9, 0.04, 0.06};
    chart.SetPaneRatios(squeezed, 3);
    // Panes given 4% and 6% of the height are too short together for the splitter between them to
    // be grabbed. The splitter under pane 0 still works.
    EXPECT_EQ(chart.SplitterAt(Pane(1)->Rect.bottom), -1) << "two panes too short together to grab";
    EXPECT_EQ(chart.SplitterAt(Pane(0)->Rect.bottom), 0);
}

TEST_F(ChartFixture, RegionCommands)
{
    CreateKLine(200);
    chart.SetVisibleRange(100, 199);
    CKChart* pane = Pane(0);
    int x1 = chart.TimeAxis->ValueToPixel(150), x2 = chart.TimeAxis->ValueToPixel(152);
    // The band runs from just right of bar 150's pixel to just right of bar 152's, so it covers 3
    // bars.
    pane->RubberBand = CRect(x1 + 1, pane->PlotRect.top + 10, x2 + 1, pane->PlotRect.top + 50);
    Window()->SendMessage(WM_COMMAND, 32809, 0);
    // Regions shorter than 10 bars are widened to 10: 143..152.
    EXPECT_EQ(View(), std::make_pair(143, 152)) << "a 3-bar region shows 10 bars ending at its last bar";
    pane->RubberBand = CRect(x1, pane->PlotRect.top + 10, x1 + 200, pane->PlotRect.top + 50);
    chart.ReplayMenuEnabled = true;
    Window()->SendMessage(WM_COMMAND, 32812, 0);
    Flush();
    EXPECT_EQ(host.Count(UM_CHART_REPLAY_RANGE), 1);
    CMenu menu;
    // The region menu has one more item while the replay menu is enabled.
    CMenu* popup = Window()->BuildRegionMenu(menu);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 3);
    chart.EnableReplayMenu(false);
    CMenu plain;
    EXPECT_EQ(Window()->BuildRegionMenu(plain)->GetMenuItemCount(), 2) << "without the replay item";
}

TEST_F(ChartFixture, AxisDragStretchesAndStopsFollowingTheData)
{
    CreateKLine(200);
    GrabWindow(chart.GetHwnd());
    CKChart* pane = Pane(0);
    CAxis* axis = pane->MainAxis;
    double min = axis->Min, max = axis->Max;
    int bottom = axis->bottom, press = bottom - 200;
    // The press is 200 pixels above the axis bottom and the move ends 100 above it. The ratio
    // 200/100 doubles the range, and Min stays where it was.
    pane->OnDragMove(CPoint(axis->left + 10, press), CPoint(axis->left + 10, bottom - 100), false);
    EXPECT_NEAR(axis->Max - axis->Min, 2 * (max - min), 1e-6) << "half the distance doubles the range";
    EXPECT_NEAR(axis->Min, min, 1e-9);
    // Ending 5 pixels above the bottom would stretch by 40 times, but the stretch is capped at 5.
    pane->OnDragMove(CPoint(axis->left + 10, press), CPoint(axis->left + 10, bottom - 5), false);
    EXPECT_NEAR(axis->Max - axis->Min, 5 * (max - min), 1e-6) << "stretch stops at 5";
    pane->OnDragEnd(CPoint(), CPoint(), false);
    // After a manual stretch the pane stops rescaling to the data, and a double-click turns
    // rescaling back on.
    EXPECT_FALSE(pane->AutoScale);
    chart.AddPane();
    CAxis* lower = Pane(1)->MainAxis;
    EXPECT_FALSE(Pane(1)->OnDragMove(CPoint(lower->left + 10, lower->top + 20), CPoint(lower->left + 10, lower->top + 60), true))
        << "value axes of other panes do not drag";
    pane->OnDoubleClick(CPoint(), true);
    EXPECT_TRUE(pane->AutoScale);
}

} // namespace

namespace {

TEST_F(ChartFixture, DraggingAnOverlayStartMarkerOrdersTheLine)
{
    CreateKLine(200);
    int period[2] = {5, 1};
    int overlay = chart.AddCandleSeries(&market.other, period, 0, 1.0);
    // The main series is index 0, so the first overlay gets index 1.
    ASSERT_EQ(overlay, 1);
    auto other = charttest::DailyBars(200, 48000);
    chart.SetSeriesBars(other.data(), 200, 0, overlay, 0, true);
    chart.SetVisibleRange(0, 99);
    chart.Redraw();
    GrabWindow(chart.GetHwnd());
    CCandleSeries* series = chart.CandleSeries.at(overlay);
    ASSERT_FALSE(series->TitleRect.IsRectEmpty()) << "the start marker was drawn";
    CPoint press = series->TitleRect.CenterPoint();
    CPoint drop(chart.TimeAxis->BarCentre(30), press.y + 40);
    chart.DragMove(press, drop, true);
    chart.DragEnd(press, drop, true);
    ASSERT_EQ(host.Count(UM_CHART_LINE_ORDER), 1);
    // The notification carries the overlay's index in w and the bar it was dropped on in l.
    EXPECT_EQ(host.Last(UM_CHART_LINE_ORDER)->w, static_cast<WPARAM>(overlay));
    EXPECT_EQ(host.Last(UM_CHART_LINE_ORDER)->l, 30);
}

TEST_F(ChartFixture, DoubleClickIsPostedAfterTheChartHandledIt)
{
    CreateKLine(200);
    // lParam packs y (120) in the high word and x (200) in the low word. The host receives them
    // back as w = x and l = y.
    Window()->SendMessage(WM_LBUTTONDBLCLK, 0, (120 << 16) | 200);
    Flush();
    ASSERT_EQ(host.Count(UM_CHART_LBUTTONDBLCLK), 1);
    EXPECT_EQ(host.Last(UM_CHART_LBUTTONDBLCLK)->w, 200u);
    EXPECT_EQ(host.Last(UM_CHART_LBUTTONDBLCLK)->l, 120);
    // The double-click leaves pane 0 scaling to its data.
    EXPECT_TRUE(Pane(0)->AutoScale);
}

} // namespace

namespace {

TEST_F(ChartFixture, TimeAxisDragZoomsAndPans)
{
    CreateKLine(300);
    chart.SetVisibleRange(200, 249);
    CTimeAxis* axis = chart.TimeAxis;
    int y = (axis->top + axis->bottom) / 2;
    CPoint press(axis->right - 100, y);
    // The press is 100 pixels from the right edge and the move ends 50 from it. The distance
    // halves, so the 50-bar span doubles to 99, with the right end kept at 249: 151..249.
    chart.DragMove(press, CPoint(axis->right - 50, y), false);
    EXPECT_EQ(View(), std::make_pair(151, 249)) << "halving the distance to the right edge doubles the span";
    EXPECT_EQ(chart.GetDefaultBarCount(), 99);
    chart.DragEnd(press, CPoint(axis->right - 50, y), false);
    EXPECT_FALSE(chart.AxisDragActive);
    chart.SetVisibleRange(200, 249);
    GrabWindow(chart.GetHwnd());
    CPoint grab(axis->left + 10, y);
    ASSERT_FALSE(axis->ThumbRect.PtInRect(grab));
    // With true as the last argument, a drag outside the thumb pans instead of zooming, and the
    // width stays the same.
    chart.DragMove(grab, CPoint(grab.x + axis->Width() / 6, y), true);
    auto view = View();
    EXPECT_LT(view.second, 249) << "dragging right pans towards older bars";
    EXPECT_EQ(view.second - view.first, 49) << "the width stays";
    chart.DragEnd(grab, CPoint(grab.x + axis->Width() / 6, y), true);
}

} // namespace
