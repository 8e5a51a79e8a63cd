// Drawing with the mouse: every tool from its command to the stored shape,
// the host messages, the dialogs the tools open, picking up, moving,
// erasing, and the drawing file written after each change.
#include "chart/ChartResources.h"
#include "chart/ChartStyle.h"
#include "chart/ColorWnd.h"
#include "chart/DlgIconSelect.h"
#include "chart/DlgLineTypeSel.h"
#include "chart/DlgRegionStatistic.h"
#include "chart/DlgTextInput.h"
#include "chart/Shape.h"
#include "chart/ShapePen.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Screenshot.h"
#include "tests/chart/ChartFixture.h"
#include "tests/platform/ui/ReviewPicture.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

// Runs act on the modal dialog of type T once it shows (looked for every
// 20 ms for up to 30 s). Each look returns to the event loop: a look that
// came before the dialog was made must not hold up the code that makes it.
template <class T>
void WhenShown(std::function<void(T*)> act, int looksLeft = 1500)
{
    // The lambda copies act and looksLeft because it runs after this call has returned, from a
    // timer 20 ms later. A retry queues a fresh callback rather than waiting in a loop, so
    // whatever modal loop is running keeps handling messages between looks.
    uitest::RunSoon([act, looksLeft] {
        // FindVisible gives null until the dialog is on screen. Once it is found, act runs and no
        // further look is queued, so act runs at most once. If all looks run out, act never runs
        // and the test's own checks fail.
        if (T* dialog = uitest::FindVisible<T>())
            act(dialog);
        else if (looksLeft > 0)
            WhenShown<T>(act, looksLeft - 1);
    }, 20);
}

// Each test gets a private program directory under the temp directory. The drawing file the chart
// writes lands there, and TearDown deletes the whole tree.
struct Drawing : ChartFixture {
    std::filesystem::path dir;
    void SetUp() override
    {
        ChartFixture::SetUp();
        // The process id in the name keeps test processes running side by side from sharing one
        // directory.
        dir = std::filesystem::temp_directory_path() / ("chart_draw_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "icon");
        // The chart's icon assets are copied into the directory that WQ_PROGRAM_DIR will name,
        // alongside where the drawing file is written.
        std::filesystem::copy(std::filesystem::path(WQ_ASSETS_DIR) / "icon" / "chart", dir / "icon" / "chart");
        // The last argument 1 overwrites any value left in the environment.
        setenv("WQ_PROGRAM_DIR", dir.c_str(), 1);
        // All 120 bars are made visible, so the bar centres used below (bars 5 to 115) fall inside
        // the plot.
        CreateKLine(120);
        chart.SetVisibleRange(0, 119);
        chart.DoCommand(9902);  // no snapping: points land where clicked
        Flush();
    }
    void TearDown() override
    {
        // The chart style is shared, not per chart. DrawingMode is put back so a mode changed
        // during a test does not carry into the next one.
        GetChartStyle().DrawingMode = 1;
        unsetenv("WQ_PROGRAM_DIR");
        std::filesystem::remove_all(dir);
    }
    // This is the path where the tests expect the fixture chart's drawing file after a change.
    std::filesystem::path File() const { return dir / "user" / "shape" / "SHFE_cu_1809_5_1.shape"; }
    CKChart* Main() const { return Pane(0); }
    // The client point of a bar's centre at a height inside the main pane.
    CPoint At(int bar, int y) const { return CPoint(chart.TimeAxis->BarCentre(bar), y); }
    // The pointer moves before the press so hover state is updated as a real mouse would. Press
    // and release at one point make a click, and Flush lets the chart handle it before the caller
    // checks anything.
    void Press(CPoint p)
    {
        uitest::MouseMove(Window(), QPoint(p.x, p.y));
        uitest::MousePress(Window(), QPoint(p.x, p.y));
        uitest::MouseRelease(Window(), QPoint(p.x, p.y));
        Flush();
    }
    int Points(int type) const
    {
        // A throwaway pen for the type is built only to ask how many clicks that tool takes. An
        // unknown type yields no pen and a count of 0, and unique_ptr frees the pen either way.
        std::unique_ptr<CShapePen> pen(CreateShapePen(type, chart.TimeAxis, Main()->MainAxis));
        return pen ? pen->PointCount() : 0;
    }
    // The newest shape is at the back. Null on an empty list lets the callers' ASSERT_NE stop the
    // test instead of crashing.
    CShape* Last() const { return Main()->Shapes.empty() ? nullptr : Main()->Shapes.back(); }
};

// The i-th click of a tool lands on bar kBars[i] at pixel row kHeights[i] of the main pane.
const int kBars[] = {30, 50, 70};
const int kHeights[] = {120, 220, 170};

TEST_F(Drawing, EveryToolDrawsItsShapeFromRealClicks)
{
    // Types 1 to 22 less the two dialog tools give the 20 shapes counted after the loop.
    for (int type = 1; type <= 22; ++type) {
        if (type == 20 || type == 21)
            continue;  // the icon and text tools open dialogs first (below)
        SCOPED_TRACE(type);
        // The count is taken per tool, so each pass checks that exactly one done message is added.
        int before = host.Count(UM_CHART_DRAW_DONE);
        chart.DoCommand(type);
        EXPECT_EQ(chart.GetDrawState(), type);
        int n = Points(type);
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            // Checked before every click: the done message may come only with the tool's last
            // point.
            EXPECT_EQ(host.Count(UM_CHART_DRAW_DONE), before) << "not done before the last click";
            Press(At(kBars[i], kHeights[i]));
        }
        EXPECT_EQ(host.Count(UM_CHART_DRAW_DONE), before + 1);
        EXPECT_EQ(chart.GetDrawState(), 0) << "the tool ends with its shape";
        CShape* shape = Last();
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->Type, type);
        ASSERT_EQ(static_cast<int>(shape->Points.size()), n);
        for (int i = 0; i < n; ++i) {
            const ChartDot& dot = shape->Points[static_cast<size_t>(i)];
            EXPECT_EQ(dot.BarIndex, kBars[i]);
            // The stored time must be that of the clicked bar, so the bar index is turned into the
            // bar's own time.
            EXPECT_EQ(dot.Time, static_cast<int>(bars[static_cast<size_t>(kBars[i])].Time));
            // The stored price is the clicked pixel row converted through the same axis. The 1e-6
            // margin absorbs floating-point rounding.
            EXPECT_NEAR(dot.Price, Main()->MainAxis->PixelToValue(kHeights[i], false), 1e-6);
        }
        // Type 22 is the one tool with a different default colour.
        EXPECT_EQ(shape->Colour, type == 22 ? RGB(220, 220, 220) : COLORREF(51400)) << "the default colour";
    }
    EXPECT_EQ(Main()->Shapes.size(), 20u);
    EXPECT_TRUE(std::filesystem::exists(File())) << "the drawing file is written after each shape";
}

TEST_F(Drawing, TextAndIconToolsAskFirst)
{
    // The look is queued before DoCommand(21) because that call stays inside the dialog's modal
    // loop until it closes. The queued look then runs inside that loop.
    WhenShown<CDlgTextInput>([](CDlgTextInput* d) {
        d->SetDlgItemText(IDC_CHART_TEXT_EDIT, "突破");
        d->OnOK();
    });
    chart.DoCommand(21);
    // Once the text is accepted, the tool waits for its one point, and the cursor over the plot is
    // kind 7.
    EXPECT_EQ(Main()->GetCursorKind(At(40, 150)), 7);
    // A single click places the text shape carrying the text typed in the dialog.
    Press(At(40, 150));
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->Type, 21);
    EXPECT_EQ(std::string(Last()->Text), "突破");

    // When the dialog is cancelled, the tool still takes its click and makes a shape, just with
    // empty text.
    WhenShown<CDlgTextInput>([](CDlgTextInput* d) { d->EndDialog(IDCANCEL); });
    chart.DoCommand(21);
    Press(At(60, 150));
    EXPECT_EQ(Last()->Type, 21) << "a cancelled text still completes";
    EXPECT_TRUE(Last()->Text.IsEmpty());

    // Cancelling the icon dialog ends the tool at once: no draw state and no pen left in the main
    // pane.
    WhenShown<CDlgIconSelect>([](CDlgIconSelect* d) { d->EndDialog(IDCANCEL); });
    chart.DoCommand(20);
    EXPECT_EQ(chart.GetDrawState(), 0) << "cancel switches the icon tool off";
    EXPECT_EQ(Main()->Pen, nullptr);

    // The value -1 stays if the look never ran or the list was not found, so the count check fails
    // visibly.
    int items = -1;
    WhenShown<CDlgIconSelect>([&items](CDlgIconSelect* d) {
        auto* list = dynamic_cast<CListCtrl*>(d->GetDlgItem(IDC_CHART_ICON_LIST));
        items = list ? list->GetItemCount() : -1;
        if (list)
            list->SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);
        d->OnOK();
    });
    chart.DoCommand(20);
    EXPECT_EQ(items, 16) << "sixteen icons from bitmap 8000";
    Press(At(80, 150));
    EXPECT_EQ(Last()->Type, 20);
    EXPECT_EQ(Last()->Icon, 5);

    // When OK is pressed with nothing selected, the shape gets icon 0.
    WhenShown<CDlgIconSelect>([](CDlgIconSelect* d) { d->OnOK(); });
    chart.DoCommand(20);
    Press(At(90, 150));
    EXPECT_EQ(Last()->Icon, 0) << "OK without a selection gives icon 0";
}

TEST_F(Drawing, DefaultStyleDialogSetsNewShapes)
{
    // Width 3 should show in the dialog as the entry "3px" and as a preview bar 3 pixels high.
    chart.SetShapeDefaults(RGB(0, 0, 255), 3);
    CString shown;
    int barHeight = 0;
    // Capturing by reference is sound here because DoCommand(24) returns only after the dialog
    // closes, while these locals are still alive.
    WhenShown<CDlgLineTypeSel>([&](CDlgLineTypeSel* d) {
        if (auto* combo = dynamic_cast<CComboBox*>(d->GetDlgItem(IDC_CHART_LINE_WIDTH)))
            combo->GetLBText(combo->GetCurSel(), shown);
        barHeight = d->PreviewRect().Height();
        // Red set on the colour button before OK becomes the pane's default for new shapes.
        d->ColourButton.SetColor(RGB(255, 0, 0));
        d->OnOK();
    });
    chart.DoCommand(24);
    EXPECT_EQ(std::string(shown), "3px");
    EXPECT_EQ(barHeight, 3);
    EXPECT_EQ(chart.GetDrawState(), 0);
    EXPECT_EQ(Main()->DefaultColour, RGB(255, 0, 0));
    // Tool 1 takes one point, so one click makes a shape, and it picks up the new defaults.
    chart.DoCommand(1);
    Press(At(50, 200));
    EXPECT_EQ(Last()->Colour, RGB(255, 0, 0));
    EXPECT_EQ(Last()->Width, 3);

    // The colour is changed and then the dialog is cancelled: the edited shape must keep red.
    WhenShown<CDlgLineTypeSel>([](CDlgLineTypeSel* d) {
        d->ColourButton.SetColor(RGB(0, 255, 0));
        d->EndDialog(IDCANCEL);
    });
    chart.EditShapeStyle(Last());
    EXPECT_EQ(Last()->Colour, RGB(255, 0, 0)) << "cancel keeps the shape's style";
}

TEST_F(Drawing, PickMoveDropAndErase)
{
    // Tool 5 takes two clicks, here bars 30 and 60 on row 150, giving a flat segment.
    chart.DoCommand(5);
    Press(At(30, 150));
    Press(At(60, 150));
    CShape* segment = Last();
    ASSERT_NE(segment, nullptr);
    // The file is deleted so the checks below can tell which steps write it.
    std::filesystem::remove(File());
    // Bar 45 on row 150 is midway along the segment, away from both end handles.
    CPoint middle = At(45, 150);
    uitest::MouseMove(Window(), QPoint(middle.x, middle.y));
    Flush();
    // Moving alone, with no press, marks the shape as hovered.
    EXPECT_EQ(segment->Hovered, 1);
    EXPECT_EQ(Main()->GetCursorKind(middle), 8) << "on the line";
    EXPECT_EQ(Main()->GetCursorKind(segment->Pixel(1)), 9) << "on a handle";

    // A click on the body picks up the whole shape; it then follows the pointer until the next
    // click.
    Press(middle);
    ASSERT_EQ(Main()->SelectedShape, segment);
    EXPECT_EQ(Main()->GetCursorKind(middle), 10) << "the whole shape is carried";
    EXPECT_FALSE(std::filesystem::exists(File())) << "picking up writes nothing";
    // BarSpacing is the width of one bar in pixels. Moving 10 slots right carries the first point
    // from bar 30 to bar 40.
    int slot = chart.TimeAxis->BarSpacing();
    uitest::MouseMove(Window(), QPoint(middle.x + 10 * slot, middle.y));
    Flush();
    EXPECT_EQ(segment->Points[0].BarIndex, 40);
    // A second click drops the shape: the selection clears, dragging ends and the file is written.
    Press(CPoint(middle.x + 10 * slot, middle.y));
    EXPECT_EQ(Main()->SelectedShape, nullptr);
    EXPECT_FALSE(segment->Dragging);
    EXPECT_TRUE(std::filesystem::exists(File())) << "dropping writes the file";

    // A click on a handle picks up that point alone, and the second click drops it where it is.
    Press(segment->Pixel(1));
    EXPECT_EQ(Main()->GetCursorKind(segment->Pixel(1)), 11) << "one point is moved";
    Press(segment->Pixel(1));

    ASSERT_TRUE(std::filesystem::exists(File()));
    // Command 23 is the eraser. Its cursor over the shape is kind 6, and one click deletes the
    // shape.
    chart.DoCommand(23);
    EXPECT_EQ(Main()->GetCursorKind(segment->Pixel(0)), 6);
    Press(segment->Pixel(0));
    EXPECT_TRUE(Main()->Shapes.empty()) << "the eraser deletes the shape";
    EXPECT_FALSE(std::filesystem::exists(File())) << "and the file follows at once: its last drawing is gone";
}

// A new user draws a line by pressing at its start, dragging and releasing
// at its end: the release places the second point as a second press would,
// the shape is made and saved; a click (a release where the press was)
// still leaves the tool waiting for the next point.
TEST_F(Drawing, PressDragReleaseDrawsTheShape)
{
    // The count is taken first so the check below sees exactly one new done message.
    const int before = host.Count(UM_CHART_DRAW_DONE);
    chart.DoCommand(5);
    const CPoint from = At(30, 150), to = At(60, 200);
    uitest::MouseMove(Window(), QPoint(from.x, from.y));
    uitest::MousePress(Window(), QPoint(from.x, from.y));
    // Four moves while the button is held. Integer steps of a quarter end exactly on to; for
    // example, x from 300 to 600 gives 375, 450, 525 and 600.
    for (int step = 1; step <= 4; ++step) {
        const CPoint p(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
        uitest::MouseMove(Window(), QPoint(p.x, p.y));
    }
    // The release away from the press point places the second point and completes the shape.
    uitest::MouseRelease(Window(), QPoint(to.x, to.y));
    Flush();
    EXPECT_EQ(host.Count(UM_CHART_DRAW_DONE), before + 1);
    EXPECT_EQ(chart.GetDrawState(), 0) << "the tool ends with its shape";
    CShape* shape = Last();
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->Points.size(), 2u);
    EXPECT_EQ(shape->Points[0].BarIndex, 30);
    EXPECT_EQ(shape->Points[1].BarIndex, 60);
    EXPECT_NEAR(shape->Points[1].Price, Main()->MainAxis->PixelToValue(200, false), 1e-6);
    EXPECT_TRUE(std::filesystem::exists(File())) << "the dragged shape is saved";

    // Press and release at one spot place only the first point, so the tool keeps waiting.
    // DoCommand(0) then turns it off before the test ends.
    chart.DoCommand(5);
    Press(from);
    EXPECT_EQ(chart.GetDrawState(), 5) << "a click places one point only";
    EXPECT_EQ(Main()->Shapes.size(), 1u);
    chart.DoCommand(0);
}

TEST_F(Drawing, DeleteAllWithoutShapesAsksNothing)
{
    // No dialog look is queued here. A prompt would block the test, so returning at all shows that
    // nothing was asked.
    chart.DoCommand(25);
    Flush();
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(chart.GetDrawState(), 0);
}

TEST_F(Drawing, FileRoundTripKeepsEveryTool)
{
    for (int type = 1; type <= 22; ++type) {
        ShapeInfo info;
        info.Type = type;
        // Each type gets its own colour, and widths cycle 2, 3, 1 for types 1, 2, 3. A load that
        // mixed up shapes would then fail the comparison.
        info.Colour = RGB(10 * type, 100, 200);
        info.Width = 1 + type % 3;
        info.Icon = type == 20 ? 7 : 0;
        std::strcpy(info.Text, type == 21 ? "笔记" : "");
        // The point count comes from the tool's pen. Times are those of bars 30, 50 and 70, and
        // each price differs by point and by type.
        info.PointCount = Points(type);
        for (int i = 0; i < info.PointCount; ++i) {
            info.Points[i].Time = static_cast<int>(bars[static_cast<size_t>(kBars[i])].Time);
            info.Points[i].Price = 50000 + 100 * i + type;
        }
        ASSERT_NE(chart.AddShape(&info), nullptr) << type;
    }
    ShapeInfo bogus;
    // Type 23 lies outside 1 to 22, and AddShape must refuse it with null.
    bogus.Type = 23;
    bogus.PointCount = 1;
    EXPECT_EQ(chart.AddShape(&bogus), nullptr) << "no shape of an unknown type";
    std::string path = (dir / "all.shape").string();
    chart.SaveShapes(path.c_str());

    // A second browser on the same contract and bars reads the file, so the stored times map onto
    // its bars.
    CQutoChartBrowser other;
    ASSERT_TRUE(other.Create(&market.contract, 5, 1, &area, host.m_hWnd));
    other.SetSeriesBars(bars.data(), 120, 0, 0, 0, true);
    other.LoadShapes(path.c_str());
    // With a null buffer and size 0, GetShapes returns the number of shapes.
    ASSERT_EQ(other.GetShapes(nullptr, 0), 22);
    std::vector<IKShape*> a(22), b(22);
    chart.GetShapes(a.data(), 22);
    other.GetShapes(b.data(), 22);
    for (int i = 0; i < 22; ++i) {
        ShapeInfo x, y;
        a[static_cast<size_t>(i)]->GetInfo(&x);
        b[static_cast<size_t>(i)]->GetInfo(&y);
        // Whole structures are compared byte for byte. The label i + 1 names the type, since the
        // shapes were added in type order.
        EXPECT_EQ(0, std::memcmp(&x, &y, sizeof x)) << "type " << i + 1;
        EXPECT_NE(dynamic_cast<CShape*>(b[static_cast<size_t>(i)]), nullptr);
    }
    std::string again = (dir / "again.shape").string();
    other.SaveShapes(again.c_str());
    // Reads a whole file in binary mode so that the two saves can be compared exactly.
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    // Saving the loaded shapes must reproduce the first file exactly.
    EXPECT_EQ(read(path), read(again)) << "written again byte for byte";
}

TEST_F(Drawing, HorizontalLinePixelsAndDraggedColour)
{
    chart.DoCommand(1);
    Press(At(50, 200));
    // The chart is painted before the window is grabbed so the new line is in the image.
    chart.Paint();
    UiImage image = GrabWindow(Window()->m_hWnd);
    CRect plot = Main()->PlotRect;
    int y = Last()->Pixel(0).y;
    // This is a tolerant test for the yellow default colour: red and green both at least 90 and
    // within 20 of each other, blue under 60.
    auto yellowish = [&](int x, int row) {
        COLORREF c = image.ColorAt(x, row);
        return GetRValue(c) >= 90 && GetGValue(c) >= 90 && GetBValue(c) < 60 &&
               std::abs(GetRValue(c) - GetGValue(c)) < 20;
    };
    int lit = 0, samples = 0;
    // Every 7th pixel is sampled, 2 pixels in from each edge. Row y or the row above counts as
    // lit, since the line may fall on either.
    for (int x = plot.left + 2; x < plot.right - 2; x += 7, ++samples)
        lit += yellowish(x, y) || yellowish(x, y - 1) ? 1 : 0;
    // Up to a tenth of the samples may miss and the check still passes.
    EXPECT_GE(lit, samples * 9 / 10) << "a line across the plot in the default colour";
    // Four rows above the line must stay unlit, so the line is not wider than expected.
    EXPECT_FALSE(yellowish(plot.left + 20, y - 4)) << "1 pixel wide";
}

// Records the commands its child controls send.
class CommandHost : public CWnd {
public:
    // Only WM_COMMAND is recorded, so each entry's id holds the message code; the control id is in
    // the low word of w.
    std::vector<charttest::Message> messages;
    int Count(UINT id) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.id == id;
        return n;
    }
    // Searches from the newest entry backwards and returns null if no entry matches.
    const charttest::Message* Last(UINT id) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        // The message is recorded first and then passed on to the default handling unchanged.
        if (message == WM_COMMAND)
            messages.push_back({message, w, l});
        return CWnd::WindowProc(message, w, l);
    }
};

TEST(ColourPicker, PaletteChoosesAndNotifies)
{
    CommandHost host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CColorPickButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 150, 34), &host, 8003));
    // A new colour makes the button send a WM_COMMAND to its parent, with code 100 in the high
    // word and the button's id 8003 in the low word.
    button.SetColor(RGB(255, 0, 0));
    ASSERT_TRUE(uitest::PumpUntil([&] { return host.Count(WM_COMMAND) == 1; }));
    EXPECT_EQ(HIWORD(host.Last(WM_COMMAND)->w), 100);
    EXPECT_EQ(LOWORD(host.Last(WM_COMMAND)->w), 8003);
    // The same colour a second time must send nothing. Pump(20) gives a late message time to
    // arrive.
    button.SetColor(RGB(255, 0, 0));
    uitest::Pump(20);
    EXPECT_EQ(host.Count(WM_COMMAND), 1) << "the same colour sends nothing";

    uitest::Click(&button, QPoint(20, 12));
    ASSERT_TRUE(uitest::PumpUntil([&] { return button.PaletteOpen(); }));
    CColorWnd* palette = button.Palette();
    CRect client;
    palette->GetClientRect(&client);
    // Cells are 18 pixels square, so a width of 126 holds 7 columns.
    EXPECT_EQ(client.Width(), 126);
    EXPECT_EQ(client.Height(), 121);
    int current = 0;
    // Exactly one cell should be marked, cell 12, which holds the button's red.
    for (const auto& item : palette->Items)
        current += item.Current;
    EXPECT_EQ(current, 1) << "red is in the table";
    EXPECT_TRUE(palette->Items[12].Current);
    // 天蓝, cell 25: row 3, column 4.
    CPoint cell(4 * 18 + 9, 3 * 18 + 9);
    // The move is sent straight to the palette, with x in the low word and y in the high word.
    // With 7 columns, cell 25 is row 3, column 4, and its centre is at (81, 63).
    palette->SendMessage(WM_MOUSEMOVE, 0, MAKELONG(static_cast<WORD>(cell.x), static_cast<WORD>(cell.y)));
    EXPECT_EQ(std::string(GetWindowToolTip(palette->m_hWnd)), "天蓝");
    // Pressing and releasing on the cell chooses its colour and closes the palette.
    uitest::MousePress(palette, QPoint(cell.x, cell.y));
    uitest::MouseRelease(palette, QPoint(cell.x, cell.y));
    uitest::PumpUntil([&] { return !button.PaletteOpen(); }, 1000);
    EXPECT_EQ(button.m_color, RGB(0, 136, 255));
    EXPECT_FALSE(button.PaletteOpen());

    // A colour missing from the palette marks no cell; a second click on the button closes the
    // palette.
    button.SetColor(RGB(1, 2, 3));
    uitest::Click(&button, QPoint(20, 12));
    ASSERT_TRUE(uitest::PumpUntil([&] { return button.PaletteOpen(); }));
    int marked = 0;
    for (const auto& item : button.Palette()->Items)
        marked += item.Current;
    EXPECT_EQ(marked, 0) << "a colour outside the table marks no cell";
    uitest::Click(&button, QPoint(20, 12));
    EXPECT_TRUE(uitest::PumpUntil([&] { return !button.PaletteOpen(); })) << "a second click closes it";

    QColor preset;
    // The look is queued before SendMessage because the WM_COLOR_MORE handler runs the system
    // colour dialog modally and returns only after it closes. The callback reads the colour the
    // dialog started with, then cancels it.
    uitest::RunSoon([&preset] {
        uitest::PumpUntil([] { return qobject_cast<QColorDialog*>(QApplication::activeModalWidget()) != nullptr; });
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            preset = dialog->currentColor();
            dialog->reject();
        }
    }, 20);
    button.SendMessage(WM_COLOR_MORE, 0, 0);
    EXPECT_EQ(preset, QColor(1, 2, 3)) << "the system chooser starts from the current colour";
    EXPECT_EQ(button.m_color, RGB(1, 2, 3)) << "cancel leaves it";
}

// A range whose bars traded nothing (or open at zero) still has figures: the
// plain average of the closes and no ratios, never a division by zero.
TEST_F(Drawing, RegionStatisticsOfBarsWithoutVolume)
{
    // The test works on a copy of the bars: bars 5 to 9 get zero volume, and bar 5 also gets a
    // zero open.
    std::vector<DC_KData> quiet = bars;
    for (int i = 5; i <= 9; ++i)
        quiet[i].Volume = 0;
    quiet[5].Open = 0;
    CQutoChartBrowser other;
    ASSERT_TRUE(other.Create(&market.contract, 5, 1, &area, host.m_hWnd));
    other.SetSeriesBars(quiet.data(), 120, 0, 0, 0, true);
    // The range 5 to 9 is inclusive, five bars, hence the division of the sum by 5.
    other.FillRegionStatsRange(5, 9);
    double sum = 0;
    for (int i = 5; i <= 9; ++i)
        sum += quiet[i].Close;
    EXPECT_EQ(other.Stats.TotalVolume, 0);
    EXPECT_DOUBLE_EQ(other.Stats.AverageClose, sum / 5);
    EXPECT_EQ(other.Stats.ChangeRatio, 0);
    EXPECT_EQ(other.Stats.Amplitude, 0);
}

TEST_F(Drawing, RegionStatisticsDialogMovesItsRange)
{
    chart.FillRegionStatsRange(5, 9);
    CString caption, start, count, afterStart, afterCount;
    int lastIndex = 0;
    bool keySwallowed = false;
    WhenShown<CDlgRegionStatistic>([&](CDlgRegionStatistic* d) {
        d->GetWindowText(caption);
        d->GetDlgItemText(IDC_CHART_REGION_START, start);
        d->GetDlgItemText(IDC_CHART_REGION_PERIOD, count);
        // Moving the start by +1 takes it one bar earlier, so the shown date falls back one day.
        d->MoveRange(false, +1);
        d->GetDlgItemText(IDC_CHART_REGION_START, afterStart);
        // Two hundred moves of the end by -1 push it later, past the data. It stops at bar 119.
        for (int i = 0; i < 200; ++i)
            d->MoveRange(true, -1);
        lastIndex = d->Stats.LastIndex;
        // Two hundred moves of the start by -1 push it later. It stops below the end, which leaves
        // two bars.
        for (int i = 0; i < 200; ++i)
            d->MoveRange(false, -1);
        d->GetDlgItemText(IDC_CHART_REGION_PERIOD, afterCount);
        // Escape is offered to PreTranslateMessage directly. TRUE means the dialog swallows it
        // instead of closing, so OK is used to end the dialog.
        MSG key{};
        key.message = WM_KEYDOWN;
        key.wParam = VK_ESCAPE;
        keySwallowed = d->PreTranslateMessage(&key) == TRUE;
        d->OnOK();
    });
    // The look above was queued before DoModal, which blocks until OnOK ends the dialog.
    CDlgRegionStatistic dialog(chart.Stats, &chart, Window());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(caption), "沪铜1809 区间统计");
    EXPECT_EQ(std::string(start), "2018-01-07") << "daily bars show the date";
    EXPECT_EQ(std::string(count), "共5个");
    EXPECT_EQ(std::string(afterStart), "2018-01-06") << "+1 moves the start one bar earlier";
    EXPECT_EQ(lastIndex, 119) << "the end stops at the last bar";
    EXPECT_EQ(std::string(afterCount), "共2个") << "the start stays below the end";
    EXPECT_TRUE(keySwallowed);

    // For a one-bar range, PeriodKind alone selects the format: kind 3 gives minutes, kind 9 gives
    // an empty end text. A zero FirstTime formats as the value shown.
    chart.FillRegionStatsRange(7, 7);
    CDlgRegionStatistic single(chart.Stats, &chart);
    single.Stats.PeriodKind = 3;
    EXPECT_EQ(std::string(single.FormatRangeTime(false)), "2018-01-09 08:00");
    single.Stats.PeriodKind = 9;
    EXPECT_TRUE(single.FormatRangeTime(true).IsEmpty());
    single.Stats.FirstTime = 0;
    EXPECT_EQ(std::string(single.FormatRangeTime(true)), "1980-01-01 00:00:00");
}

TEST_F(Drawing, ReviewPictureWithEveryTool)
{
    struct Placement {
        int type;
        std::vector<std::pair<int, double>> points;
    };
    // These are the prices 40 pixels inside the plot's bottom and top. at(f) runs from lo at 0 to
    // hi at 1, keeping every shape inside the plot.
    double lo = Main()->MainAxis->PixelToValue(Main()->PlotRect.bottom - 40, false);
    double hi = Main()->MainAxis->PixelToValue(Main()->PlotRect.top + 40, false);
    auto at = [&](double f) { return lo + (hi - lo) * f; };
    std::vector<Placement> all = {
        {1, {{5, at(0.95)}}},
        {2, {{8, at(0.5)}}},
        {3, {{10, at(0.1)}, {20, at(0.2)}}},
        {4, {{12, at(0.85)}, {22, at(0.8)}}},
        {5, {{25, at(0.3)}, {35, at(0.45)}}},
        {6, {{38, at(0.6)}, {48, at(0.7)}, {40, at(0.5)}}},
        {7, {{50, at(0.2)}, {58, at(0.35)}}},
        {8, {{60, at(0.1)}, {70, at(0.15)}, {64, at(0.45)}}},
        {9, {{72, at(0.8)}, {80, at(0.9)}, {84, at(0.7)}}},
        {10, {{86, at(0.3)}, {96, at(0.45)}}},
        {11, {{15, at(0.55)}, {25, at(0.7)}}},
        {12, {{98, at(0.6)}, {108, at(0.75)}}},
        {13, {{30, at(0.05)}, {36, at(0.05)}}},
        {14, {{100, at(0.2)}}},
        {15, {{40, at(0.25)}, {55, at(0.4)}}},
        {16, {{64, at(0.55)}, {76, at(0.7)}}},
        {17, {{85, at(0.5)}, {110, at(0.5)}}},
        {18, {{45, at(0.9)}, {52, at(0.98)}}},
        {19, {{90, at(0.95)}, {100, at(0.85)}}},
        {20, {{70, at(0.6)}}},
        {21, {{20, at(0.92)}}},
        {22, {{105, at(0.3)}, {115, at(0.4)}}},
    };
    for (const Placement& p : all) {
        ShapeInfo info;
        info.Type = p.type;
        // Each type gets its own colour: type 1 gives RGB(255, 194, 49), and type 22 gives
        // RGB(255, 68, 238).
        info.Colour = RGB(255, 200 - 6 * p.type, 40 + 9 * p.type);
        info.Width = p.type % 2 + 1;
        info.Icon = 6;
        std::strcpy(info.Text, p.type == 21 ? "注: 每种画线工具" : "");
        // PointCount is used both as the next free slot and as the final count.
        for (auto [bar, price] : p.points) {
            info.Points[info.PointCount].Time = static_cast<int>(bars[static_cast<size_t>(bar)].Time);
            info.Points[info.PointCount].Price = price;
            ++info.PointCount;
        }
        ASSERT_NE(chart.AddShape(&info), nullptr);
    }
    // The chart is redrawn and painted before saving, so the picture holds all 22 shapes.
    chart.Redraw();
    chart.Paint();
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    std::string path = std::string(WQ_SCREENS_DIR) + "/chart_kline_drawings.png";
    EXPECT_TRUE(SaveWindowPng(Window()->m_hWnd, path.c_str()));
    // The saved picture is compared with its stored reference.
    uitest::ExpectReferencePicture(path.c_str());
}

} // namespace

namespace {

TEST_F(ChartFixture, IntradayPaneDrawsToo)
{
    // This test runs without the drawing fixture, so it sets up and removes its own program
    // directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("chart_day_" + std::to_string(::getpid()));
    setenv("WQ_PROGRAM_DIR", dir.c_str(), 1);
    CreateIntraday(120, 50000);
    chart.DoCommand(9902);
    chart.DoCommand(5);
    for (int bar : {20, 60}) {
        CPoint p(chart.TimeAxis->BarCentre(bar), 150);
        uitest::MouseMove(Window(), QPoint(p.x, p.y));
        uitest::MousePress(Window(), QPoint(p.x, p.y));
        uitest::MouseRelease(Window(), QPoint(p.x, p.y));
        Flush();
    }
    // The shared style is reset before the first ASSERT, so an early return from a failed check
    // still leaves it restored.
    GetChartStyle().DrawingMode = 1;
    ASSERT_EQ(chart.GetShapes(nullptr, 0), 1);
    IKShape* shape = nullptr;
    chart.GetShapes(&shape, 1);
    ShapeInfo info;
    shape->GetInfo(&info);
    EXPECT_EQ(info.Type, 5);
    // The second click's bar 60 must be stored as that bar's time.
    EXPECT_EQ(info.Points[1].Time, static_cast<int>(bars[60].Time));
    EXPECT_EQ(host.Count(UM_CHART_DRAW_DONE), 1);
    unsetenv("WQ_PROGRAM_DIR");
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// "绘图设置": the width box is one field high, clear of the buttons, and wide
// enough to show its entries whole.
TEST_F(Drawing, LineStyleDialogShowsItsWidthBoxWhole)
{
    // Width 3 makes "3px" the entry that the box must show whole.
    chart.SetShapeDefaults(RGB(0, 0, 255), 3);
    CRect combo, ok, colour;
    int ideal = 0;
    WhenShown<CDlgLineTypeSel>([&](CDlgLineTypeSel* d) {
        // The look waits up to 10 seconds for the width box to be visible, so the picture and the
        // sizes come from the laid-out dialog.
        ASSERT_TRUE(uitest::PumpUntil([&] {
            CWnd* box = d->GetDlgItem(IDC_CHART_LINE_WIDTH);
            return box && box->IsWindowVisible();
        }, 10000));
        UiImage image = GrabWindow(d->m_hWnd);
        SaveImagePng(image, (std::string(WQ_SCREENS_DIR) + "/chart_line_style.png").c_str());
        uitest::ExpectReferencePicture((std::string(WQ_SCREENS_DIR) + "/chart_line_style.png").c_str());
        auto* box = dynamic_cast<CComboBox*>(d->GetDlgItem(IDC_CHART_LINE_WIDTH));
        // Window rectangles are in screen coordinates, so the controls can be compared with one
        // another.
        box->GetWindowRect(&combo);
        ideal = box->GetIdealWidth();
        d->GetDlgItem(IDOK)->GetWindowRect(&ok);
        d->GetDlgItem(IDC_CHART_COLOUR_BUTTON)->GetWindowRect(&colour);
        // The dialog is cancelled so the defaults set above stay unchanged.
        d->EndDialog(IDCANCEL);
    });
    chart.DoCommand(24);
    // The sizes are checked only once DoCommand has returned, after the dialog has closed.
    EXPECT_LT(combo.bottom, ok.top) << "the box does not run into the OK button";
    EXPECT_LT(combo.Height(), colour.Height() + 12) << "one field high, like the colour button beside it";
    EXPECT_GE(combo.Width(), ideal) << "\"3px\" shows whole";
    EXPECT_GT(ideal, 0);
}

} // namespace
