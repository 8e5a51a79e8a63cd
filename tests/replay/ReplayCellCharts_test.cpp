// The bill replay's chart cells with the chart engine's own charts: a cell
// switched to another period is the chart a cell of that period is from the
// start (its picture, its drawing file), and a press in a cell's chart makes
// it the cell the toolbar and the drawing tools act on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/ContractKey.h"
#include "include/IChartBrowser.h"
#include "platform/base/CTime.h"
#include "platform/ui/Screenshot.h"
#include "quotes/ChartMessages.h"
#include "quotes/DlgDrawToolbar.h"
#include "replay/BackPlayChartManager.h"
#include "replay/KLineCache.h"
#include "replay/ReplayChartLayout.h"
#include "replay/WndOrderBackPlay.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/BillWindowFixture.h"
#include "tests/widgets/RecordingWnd.h"

namespace {

constexpr int kSegmentTool = 5;
constexpr int kNoSnapping = 9902;
constexpr int kSnapping = 9901;
constexpr int kOneMinuteButton = 1004;

std::int64_t CellTime(int y, int mo, int d, int h, int mi, int s)
{
    return CTime(y, mo, d, h, mi, s).GetTime();
}

// Rebar on the Shanghai exchange: ten days of daily bars before 2018-09-04
// and that morning's ticks every 10 seconds from 9:00 to 10:00, the price
// walking up and down, so that minute charts hold bars of their own.
class CellCentre : public bill_fakes::CardCentre {
public:
    CellCentre()
    {
        std::strcpy(exchange.Code, "SHFE");
        breed.Exchange = &exchange;
        breed.Tick = 1;
        breed.Unit = 10;
        for (int i = 0; i < 10; ++i) {
            DC_KData bar;
            bar.Time = CellTime(2018, 8, 21 + i, 0, 0, 0);
            bar.Open = 3000.f + 7 * i;
            bar.Close = 3010.f + 5 * i;
            bar.High = 3030.f + 6 * i;
            bar.Low = 2990.f + 4 * i;
            bar.Volume = 1000 + 10 * i;
            bar.TradingDay = 20180821 + i;
            days.push_back(bar);
        }
        int volume = 0;
        for (int i = 0; i < 360; ++i) {
            DC_Quote q;
            q.UpdateTime = CellTime(2018, 9, 4, 9, 0, 0) + 10 * i;
            q.LastPrice = 3100.f + static_cast<float>((i * 7) % 23) + static_cast<float>(i / 12);
            q.TickVolume = 1 + i % 4;
            q.Volume = volume += q.TickVolume;
            q.TradingDay = 20180904;
            ticks.push_back(q);
        }
    }
    bool LoadHistoryBars(DC_Contract, int, int kind, int, std::vector<DC_KData>* out) override
    {
        *out = kind == 5 ? days : std::vector<DC_KData>();
        return true;
    }
    bool LoadDayTicks(DC_Contract, int, std::vector<DC_Quote>* out) override
    {
        *out = ticks;
        return true;
    }
    DC_Exchange exchange;
    std::vector<DC_KData> days;
    std::vector<DC_Quote> ticks;
};

// A program folder of the test's own, where the charts write their drawings.
struct ProgramFolder {
    ProgramFolder()
    {
        dir = std::filesystem::temp_directory_path() / ("replay_cells_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setenv("WQ_PROGRAM_DIR", dir.c_str(), 1);
    }
    ~ProgramFolder()
    {
        unsetenv("WQ_PROGRAM_DIR");
        std::filesystem::remove_all(dir);
    }
    // The drawing file of the contract and period, as the charts name it.
    std::filesystem::path Shapes(int kind, int count) const
    {
        return dir / "user" / "shape" / ("SHFE_RB_1901_" + std::to_string(kind) + "_" + std::to_string(count) + ".shape");
    }
    std::filesystem::path dir;
};

std::string ShapeFileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SamePicture(const UiImage& a, const UiImage& b)
{
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

IChartBrowser* ChartObjectOf(const CBackPlayChartManager& grid, int cell)
{
    return grid.Holders[static_cast<std::size_t>(cell)]->ChartObject();
}

// Two clicks in the cell's chart at 30 % and 70 % of its width, no snapping:
// the two points of a segment when the segment tool is on.
void ClickTwiceIn(IChartBrowser* chart)
{
    CWnd* window = CWnd::FromHandle(chart->GetHwnd());
    ASSERT_NE(window, nullptr);
    CRect client;
    window->GetClientRect(&client);
    for (const QPoint p : {QPoint(client.Width() * 3 / 10, client.Height() / 3),
                           QPoint(client.Width() * 7 / 10, client.Height() / 4)}) {
        uitest::MouseMove(window, p);
        uitest::MousePress(window, p);
        uitest::MouseRelease(window, p);
        uitest::Pump();
    }
}

class ReplayCellCharts : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentTestCentre() = &centre;
        ReplayChartLayout::Get() = ReplayChartLayout{};
        contract.Breed = &centre.breed;
        std::strcpy(contract.Month, "1901");
    }
    void TearDown() override
    {
        grids.clear();
        parents.clear();
        EXPECT_TRUE(KLineCache::WaitForWorkers(60000)) << "a cache's loader never ended";
        CurrentTestCentre() = nullptr;
        ReplayChartLayout::Get() = ReplayChartLayout{};
    }
    // A shown 2 x 2 grid with the layout's periods, on its own window, its
    // bars loaded and replayed to 9:40:00.
    CBackPlayChartManager& Grid(std::vector<std::pair<int, int>> periods)
    {
        ReplayChartLayout& layout = ReplayChartLayout::Get();
        layout.Rows = 2;
        layout.Cols = 2;
        layout.Periods = std::move(periods);
        parents.push_back(std::make_unique<RecordingWnd>());
        RecordingWnd& parent = *parents.back();
        EXPECT_TRUE(parent.CreateTop(1000, 700));
        parent.ShowWindow(SW_SHOWNOACTIVATE);
        grids.push_back(std::make_unique<CBackPlayChartManager>());
        CBackPlayChartManager& grid = *grids.back();
        grid.PeriodButtons[kOneMinuteButton - REPLAY_PERIOD_FIRST_ID] = {3, 1};
        grid.Attach(&parent);
        grid.Layout(0, 26, 960, 600);
        grid.ShowCharts(true);
        grid.Load(20180904, kStart, kStart + 30, contract);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !grid.IsCacheLoading(); }, 60000)) << "the bars never loaded";
        grid.AdvanceTo(kStart, 0);
        return grid;
    }
    UiImage Picture(CBackPlayChartManager& grid, int cell)
    {
        uitest::PointerAway();
        IChartBrowser* chart = ChartObjectOf(grid, cell);
        chart->Paint();
        return GrabWindow(grid.Holders[static_cast<std::size_t>(cell)]->Chart()->GetSafeHwnd());
    }

    static constexpr std::int64_t kStart = 1536024000;  // 2018-09-04 09:20:00
    ProgramFolder folder;
    CellCentre centre;
    DC_Contract contract;
    std::vector<std::unique_ptr<RecordingWnd>> parents;
    std::vector<std::unique_ptr<CBackPlayChartManager>> grids;
};

// A day cell and a 3-minute cell switched to 1 minute with the period bar,
// then replayed on: each shows what a cell that was 1 minute from the start
// shows at that time, and a segment drawn in it is written to the 1-minute
// drawing file under the 1-minute key, never the old period's, and stays in
// the cell as it replays on.
TEST_F(ReplayCellCharts, ACellSwitchedToAnotherPeriodIsTheChartOfThatPeriod)
{
    ASSERT_EQ(CellTime(2018, 9, 4, 9, 20, 0), kStart);
    const struct Case {
        const char* name;
        int cell;
        std::pair<int, int> from;
    } cases[] = {{"day to 1 minute", 0, {5, 1}}, {"3 minutes to 1 minute", 1, {3, 3}}};
    const std::pair<int, int> others[] = {{5, 1}, {3, 3}, {3, 5}, {3, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.dir / "user");
        CBackPlayChartManager& switched = Grid({std::begin(others), std::end(others)});
        ASSERT_EQ(switched.Holders[static_cast<std::size_t>(c.cell)]->Kind, c.from.first);
        const UiImage before = Picture(switched, c.cell);
        switched.Select(c.cell);
        switched.OnToolbarCommand(switched.Toolbar, kOneMinuteButton);
        const std::int64_t later = kStart + 5 * 60 + 30;
        switched.AdvanceTo(later, 600);

        std::vector<std::pair<int, int>> fromStart(std::begin(others), std::end(others));
        fromStart[static_cast<std::size_t>(c.cell)] = {3, 1};
        CBackPlayChartManager& fresh = Grid(fromStart);
        fresh.AdvanceTo(later, 600);
        const UiImage shown = Picture(switched, c.cell);
        const UiImage expected = Picture(fresh, c.cell);
        EXPECT_FALSE(SamePicture(before, expected)) << "the two periods look alike: the test shows nothing";
        EXPECT_TRUE(SamePicture(shown, expected)) << "the switched cell is not the chart of its new period";

        IChartBrowser* chart = ChartObjectOf(switched, c.cell);
        const int bars = chart->GetBarCount();
        chart->SetVisibleRange(0, bars + 5);
        chart->DoCommand(kNoSnapping);
        switched.DrawCommand(kSegmentTool);
        ClickTwiceIn(chart);
        chart->DoCommand(kSnapping);
        ASSERT_EQ(chart->GetShapes(nullptr, 0), 1) << "the two clicks drew no segment";
        DC_Contract key = contract;
        const std::string minuteKey = GetContractKey(key) + "_3001";
        const std::string oldKey = GetContractKey(key) + "_" + std::to_string(c.from.first * 1000 + c.from.second);
        const std::string written = ShapeFileText(folder.Shapes(3, 1));
        EXPECT_NE(written.find(minuteKey), std::string::npos) << "no segment under the 1-minute key";
        EXPECT_EQ(written.find(oldKey), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder.Shapes(c.from.first, c.from.second)))
            << "a drawing went to the old period's file";
        switched.AdvanceTo(later + 90, 0);
        EXPECT_EQ(ChartObjectOf(switched, c.cell)->GetShapes(nullptr, 0), 1) << "the segment left the cell";
        grids.clear();
        parents.clear();
    }
}

// A cell keeps its flipped colours when its chart is made again: for a new
// period, and when the replay goes back in time.
TEST_F(ReplayCellCharts, AFlippedCellStaysFlippedWhenItsChartIsMadeAgain)
{
    CBackPlayChartManager& plain = Grid({{3, 1}, {3, 3}, {3, 5}, {3, 15}});
    const UiImage unflipped = Picture(plain, 0);
    plain.OnToolbarCommand(plain.Toolbar, REPLAY_CMD_RED_GREEN);
    ASSERT_FALSE(SamePicture(unflipped, Picture(plain, 0))) << "flipping shows nothing: the test shows nothing";
    CBackPlayChartManager& switched = Grid({{5, 1}, {3, 3}, {3, 5}, {3, 15}});
    switched.OnToolbarCommand(switched.Toolbar, REPLAY_CMD_RED_GREEN);
    switched.OnToolbarCommand(switched.Toolbar, kOneMinuteButton);
    switched.AdvanceTo(kStart, 0);
    EXPECT_TRUE(SamePicture(Picture(switched, 0), Picture(plain, 0))) << "a new period lost the flipped colours";
    for (CBackPlayChartManager* grid : {&plain, &switched})
        grid->AdvanceTo(kStart - 60, 0);
    EXPECT_TRUE(SamePicture(Picture(switched, 0), Picture(plain, 0)));
    CBackPlayChartManager& neverFlipped = Grid({{3, 1}, {3, 3}, {3, 5}, {3, 15}});
    neverFlipped.AdvanceTo(kStart - 60, 0);
    EXPECT_FALSE(SamePicture(Picture(plain, 0), Picture(neverFlipped, 0))) << "going back lost the flipped colours";
}

// The bill replay window with the chart engine's charts in its cells.
class BillReplayCellCharts : public BillWindowFixture<CellCentre> {
protected:
    void SetUp() override
    {
        ReplayChartLayout::Get() = ReplayChartLayout{};
        CCChartCtrl::SetChartFactory(nullptr, nullptr);
        BillWindowFixture<CellCentre>::SetUp();
    }
    void TearDown() override
    {
        BillWindowFixture<CellCentre>::TearDown();
        ReplayChartLayout::Get() = ReplayChartLayout{};
    }
    ProgramFolder folder;
};

// The user presses in the 5-minute cell's chart, picks the segment tool on
// the palette and clicks twice in that chart: the segment is drawn there and
// written to the 5-minute drawing file; no other cell has it.
TEST_F(BillReplayCellCharts, ASegmentDrawnByTwoClicksInACellLandsInThatCell)
{
    window->AddCard(Trade(1, "RB", CellTime(2018, 9, 4, 9, 40, 0)), true);
    PlayFirstCard();
    window->SetPaused(true);
    CBackPlayChartManager& grid = window->ChartManager;
    ASSERT_EQ(grid.Holders[2]->Kind * 1000 + grid.Holders[2]->Count, 3005);
    IChartBrowser* chart = ChartObjectOf(grid, 2);
    ASSERT_NE(chart, nullptr);
    CWnd* inside = CWnd::FromHandle(chart->GetHwnd());
    ASSERT_NE(inside, nullptr);
    CRect client;
    inside->GetClientRect(&client);
    uitest::Click(inside, QPoint(client.Width() / 2, client.Height() / 2));
    EXPECT_EQ(grid.Active, 2);

    chart->SetVisibleRange(0, chart->GetBarCount() + 5);
    chart->DoCommand(kNoSnapping);
    window->SendMessage(UM_DRAW_TOOL, kSegmentTool, 0);
    ClickTwiceIn(chart);
    chart->DoCommand(kSnapping);
    EXPECT_EQ(chart->GetShapes(nullptr, 0), 1) << "the segment is not in the cell clicked";
    for (int other : {0, 1, 3})
        EXPECT_EQ(ChartObjectOf(grid, other)->GetShapes(nullptr, 0), 0) << "cell " << other;
    EXPECT_TRUE(std::filesystem::exists(folder.Shapes(3, 5)));
}

// The segment tool picked while the first cell is active, then two clicks in
// the 5-minute cell's chart: the tool went with the press to that cell, and
// the segment is drawn there; the first cell has no tool left on.
TEST_F(BillReplayCellCharts, AToolPickedBeforePressingInAnotherCellDrawsInThatCell)
{
    window->AddCard(Trade(1, "RB", CellTime(2018, 9, 4, 9, 40, 0)), true);
    PlayFirstCard();
    window->SetPaused(true);
    CBackPlayChartManager& grid = window->ChartManager;
    ASSERT_EQ(grid.Active, 0);
    IChartBrowser* chart = ChartObjectOf(grid, 2);
    chart->SetVisibleRange(0, chart->GetBarCount() + 5);
    chart->DoCommand(kNoSnapping);
    window->SendMessage(UM_DRAW_TOOL, kSegmentTool, 0);
    ClickTwiceIn(chart);
    chart->DoCommand(kSnapping);
    EXPECT_EQ(grid.Active, 2);
    EXPECT_EQ(chart->GetShapes(nullptr, 0), 1) << "the segment is not in the cell clicked";
    EXPECT_EQ(chart->GetDrawState(), 0) << "the tool ends with its segment";
    EXPECT_EQ(ChartObjectOf(grid, 0)->GetDrawState(), 0) << "the first cell still has the tool on";
    EXPECT_EQ(ChartObjectOf(grid, 0)->GetShapes(nullptr, 0), 0);
}

}  // namespace
