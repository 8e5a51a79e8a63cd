// Drawings on two K-line charts of one contract and period, as a user makes
// them: a segment drawn by pressing, dragging and releasing is saved; the
// second chart shows it; erased in the first chart it leaves the drawing
// file at once and stays gone when the second chart saves a drawing of its
// own, for the next start of the program as much as for the second chart.
#include "tests/app/ChartScenarioSteps.h"

#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quotes/ChartContainer.h"
#include "quotes/ChartCtrl.h"
#include "quotes/GridStyle.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "shell/PageQuote.h"

namespace {

class ChartDrawingsScenario : public ChartScenarioSteps {
protected:
    // The shape types the drawing files of the program folder hold, read
    // from their bytes as the next start of the program reads them.
    std::vector<int> ShapesOnDisk() const
    {
        std::vector<int> types;
        const std::filesystem::path folder = std::filesystem::path(ProgramDir()) / "user" / "shape";
        if (!std::filesystem::exists(folder))
            return types;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".shape")
                ReadTypes(entry.path(), &types);
        return types;
    }
    // The file: version, key count, and per key its text, its shape count
    // and the shapes (version, width, colour, icon, text, type, reserved,
    // point count, points of a double and an int).
    static void ReadTypes(const std::filesystem::path& path, std::vector<int>* types)
    {
        std::ifstream in(path, std::ios::binary);
        auto integer = [&in] {
            std::int32_t v = 0;
            in.read(reinterpret_cast<char*>(&v), 4);
            return v;
        };
        auto text = [&in] {
            unsigned char n = 0;
            in.read(reinterpret_cast<char*>(&n), 1);
            std::uint32_t length = n;
            if (n == 0xFF) {
                std::uint16_t wide = 0;
                in.read(reinterpret_cast<char*>(&wide), 2);
                length = wide;
                if (wide == 0xFFFF)
                    in.read(reinterpret_cast<char*>(&length), 4);
            }
            in.seekg(length, std::ios::cur);
        };
        integer();
        const int keys = integer();
        for (int k = 0; k < keys && in; ++k) {
            text();
            const int shapes = integer();
            for (int i = 0; i < shapes && in; ++i) {
                if (integer() < 2)
                    continue;
                integer();
                integer();
                integer();
                text();
                const int type = integer();
                integer();
                const int points = integer();
                in.seekg(static_cast<std::streamoff>(points) * 12, std::ios::cur);
                if (in)
                    types->push_back(type);
            }
        }
    }
    // A point of the chart window on the lines of its first drawing.
    bool FindOnShape(CCChartCtrl& chart, CPoint* out)
    {
        IKShape* shape = nullptr;
        if (chart.Chart()->GetShapes(&shape, 1) < 1 || !shape)
            return false;
        CRect client;
        ChartWindow(chart)->GetClientRect(&client);
        for (int y = client.top; y < client.bottom; y += 2)
            for (int x = client.left; x < client.right; x += 2)
                if (shape->HitTest(CPoint(x, y)) == -2) {
                    *out = CPoint(x, y);
                    return true;
                }
        return false;
    }
    CPoint InPlot(CCChartCtrl& chart, double fx, double fy)
    {
        CRect client;
        ChartWindow(chart)->GetClientRect(&client);
        return CPoint(client.left + static_cast<int>(client.Width() * fx),
                      client.top + static_cast<int>(client.Height() * fy));
    }
    void Press(CCChartCtrl& chart, CPoint p)
    {
        QWidget* widget = uitest::WidgetOf(ChartWindow(chart));
        QTest::mouseMove(widget, QPoint(p.x, p.y));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        Settle();
    }
};

TEST_F(ChartDrawingsScenario, AnErasedDrawingStaysGoneWhenTheOtherChartOfItsContractSaves)
{
    LoginAsDemo();
    CChartContainer* first = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        first = Workspace().ActivePane();
        return first && first->GridView && first->GridView->Table.RowCount() > 3;
    }));
    CQuoteGridCtrl& table = first->GridView->Table;
    const int height = GetGridStyle().RowHeight;
    QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {}, QPoint(60, (1 - table.TopRow) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] {
        return first->ViewKind == 1 && first->ChartView && first->ChartView->KLineChart.Chart()->GetBarCount() > 0;
    }));
    CCChartCtrl& one = first->ChartView->KLineChart;
    one.Chart()->DoCommand(9902);  // no snapping: the points land where the pointer is

    // A segment drawn with one press, a drag and the release.
    one.Chart()->DoCommand(5);
    const CPoint from = InPlot(one, 0.35, 0.2), to = InPlot(one, 0.65, 0.3);
    uitest::Drag(ChartWindow(one), QPoint(from.x, from.y), QPoint(to.x, to.y));
    ASSERT_TRUE(WaitUntil([&] { return one.Chart()->GetShapes(nullptr, 0) == 1; })) << "the drag drew nothing";
    EXPECT_EQ(one.Chart()->GetDrawState(), 0);
    EXPECT_EQ(ShapesOnDisk(), std::vector<int>{5}) << "the dragged segment is saved";

    // The second pane shows the same contract and period, with the segment.
    Workspace().SetGrid(1, 2);
    ASSERT_EQ(Workspace().Panes().size(), 2u);
    CChartContainer* second = Workspace().Panes()[0] == first ? Workspace().Panes()[1] : Workspace().Panes()[0];
    ASSERT_TRUE(WaitUntil([&] { return !second->Tiles.empty(); }));
    Click(second, second->Tiles[0].Rect.CenterPoint());  // "K线图"
    ASSERT_TRUE(WaitUntil([&] { return second->ViewKind == 1 && second->ChartView; }));
    CCChartCtrl& two = second->ChartView->KLineChart;
    ASSERT_TRUE(WaitUntil([&] { return two.Chart()->GetShapes(nullptr, 0) == 1; })) << "the second chart lacks the segment";
    Screenshot("ChartDrawingsScenario.TwoCharts");

    // Erased in the first chart (where the narrower pane now draws it): the
    // file follows at once.
    Settle();
    CPoint onSegment(-1, -1);
    ASSERT_TRUE(WaitUntil([&] { return FindOnShape(one, &onSegment); })) << "the segment is not drawn";
    one.Chart()->DoCommand(23);
    Press(one, onSegment);
    ASSERT_TRUE(WaitUntil([&] { return one.Chart()->GetShapes(nullptr, 0) == 0; })) << "the eraser missed";
    EXPECT_TRUE(ShapesOnDisk().empty()) << "the erased segment stayed in the file";

    // The second chart draws a horizontal line and saves: the segment stays gone.
    two.Chart()->DoCommand(9902);
    two.Chart()->DoCommand(1);
    Press(two, InPlot(two, 0.5, 0.25));
    ASSERT_TRUE(WaitUntil([&] { return two.Chart()->GetDrawState() == 0; }));
    EXPECT_EQ(ShapesOnDisk(), std::vector<int>{1}) << "the other chart's save brought the erased segment back";
    ShapeInfo info{};
    IKShape* shapes[4] = {};
    ASSERT_EQ(two.Chart()->GetShapes(shapes, 4), 1) << "the second chart still shows the erased segment";
    shapes[0]->GetInfo(&info);
    EXPECT_EQ(info.Type, 1);
}

}  // namespace
