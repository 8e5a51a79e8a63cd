/*
 * Checks the chart's drawing file: the byte layout of a save, a round trip of texts and icons,
 * loading only the chart's own key, reading a damaged file, removing the file once no drawings
 * remain, keeping file names inside their folder, two charts sharing one file, and points anchored
 * by time. Each test gets a fresh per-process temp directory, and WQ_PROGRAM_DIR points to it; the
 * tests look for a chart's own file under dir/user/shape. Info takes its points from bars, so
 * CreateKLine must run before it.
 */
#include "chart/DrawingFile.h"
#include "chart/Shape.h"
#include "tests/chart/ChartFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

struct ChartDrawingFile : ChartFixture {
    std::filesystem::path dir;
    std::string path;
    void SetUp() override
    {
        ChartFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("chart_shapes_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        setenv("WQ_PROGRAM_DIR", dir.c_str(), 1);
        // This file sits in dir itself, away from the chart's own file under user/shape, so
        // explicit saves and loads don't collide with the saves that deletions trigger.
        path = (dir / "SHFE_cu_1809_5_1.shape").string();
    }
    void TearDown() override
    {
        // WQ_PROGRAM_DIR is cleared first, so nothing later resolves paths into the directory
        // being removed.
        unsetenv("WQ_PROGRAM_DIR");
        std::filesystem::remove_all(dir);
    }
    // Each point takes the time and close of the given bar index. A text longer than Text is cut
    // to sizeof Text - 1 characters.
    ShapeInfo Info(int type, std::initializer_list<int> barIndexes, const char* text = "", int icon = 0)
    {
        ShapeInfo info;
        info.Type = type;
        info.Colour = RGB(200, 200, 0);
        info.Width = 2;
        info.Icon = icon;
        std::strncpy(info.Text, text, sizeof info.Text - 1);
        for (int index : barIndexes) {
            info.Points[info.PointCount].Time = static_cast<int>(bars[static_cast<size_t>(index)].Time);
            info.Points[info.PointCount].Price = bars[static_cast<size_t>(index)].Close;
            ++info.PointCount;
        }
        return info;
    }
    // info is taken by value, so the pointer passed to AddShape stays valid for the whole call.
    static IKShape* Add(CQutoChartBrowser& target, ShapeInfo info) { return target.AddShape(&info); }
    std::vector<unsigned char> Bytes() const
    {
        // A missing file reads as an empty vector, because the stream fails and the iterator
        // starts at its end.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(ChartDrawingFile, RoundTripKeepsShapesTextsAndIcons)
{
    CreateKLine(100);
    std::string note(300, 'x');
    ASSERT_NE(Add(chart, Info(5, {10, 40})), nullptr);
    ASSERT_NE(Add(chart, Info(21, {60}, note.c_str())), nullptr);
    ASSERT_NE(Add(chart, Info(20, {70}, "", 7)), nullptr);
    chart.SaveShapes(path.c_str());
    auto bytes = Bytes();
    ASSERT_GT(bytes.size(), 8u);
    // Only the low byte of each of the fields at offsets 0 and 4 is checked. The key's length sits
    // at offset 8 and the key itself starts at 9.
    EXPECT_EQ(bytes[0], 1) << "version 1";
    EXPECT_EQ(bytes[4], 1) << "one key group";
    std::string key = "SHFE cu 1809_5001";
    EXPECT_EQ(bytes[8], key.size());
    EXPECT_EQ(std::string(bytes.begin() + 9, bytes.begin() + 9 + static_cast<long>(key.size())), key);
    auto at = std::search(bytes.begin(), bytes.end(), note.begin(), note.end());
    ASSERT_NE(at, bytes.end());
    // A text of 300 characters is written as 0xFF followed by its length low byte first: 300 =
    // 0x012C gives 0x2C and then 0x01.
    EXPECT_EQ(*(at - 3), 0xFF) << "a 300-character text has the 0xFF, 2-byte prefix";
    EXPECT_EQ(*(at - 2), 300 & 0xFF);
    EXPECT_EQ(*(at - 1), 300 >> 8);

    // A second chart of the same contract and period must find the same key group in the file.
    CQutoChartBrowser other;
    ASSERT_TRUE(other.Create(&market.contract, 5, 1, &area, host.m_hWnd));
    other.SetSeriesBars(bars.data(), 100, 0, 0, 0, true);
    other.LoadShapes(path.c_str());
    ASSERT_EQ(other.GetShapes(nullptr, 0), 3);
    IKShape* shapes[3];
    // The indexes below assume shapes come back in the order they were added.
    other.GetShapes(shapes, 3);
    ShapeInfo info;
    shapes[1]->GetInfo(&info);
    EXPECT_EQ(std::string(info.Text), note);
    shapes[2]->GetInfo(&info);
    EXPECT_EQ(info.Icon, 7);
    EXPECT_EQ(info.Type, 20);
    shapes[0]->GetInfo(&info);
    EXPECT_EQ(info.Width, 2);
    EXPECT_EQ(info.Colour, RGB(200, 200, 0));
    // The bar indexes checked next are read only after a paint has placed the shapes.
    other.Redraw();
    GrabWindow(other.GetHwnd());
    auto* line = static_cast<CShape*>(shapes[0]);
    EXPECT_EQ(line->Points[0].BarIndex, 10) << "anchors find their bars again by time";
    EXPECT_EQ(line->Points[1].BarIndex, 40);
}

TEST_F(ChartDrawingFile, OnlyTheChartsOwnKeyLoadsAndEmptyRecordsAreDropped)
{
    CreateKLine(100);
    ShapeStoreMap store;
    // Point i is on bar i * 5 at price 50000 + i; make(0) gives a record with no points.
    auto make = [&](int points) {
        auto* shape = new CShape;
        shape->Type = 3;
        for (int i = 0; i < points; ++i)
            shape->Points.push_back({static_cast<int>(bars[static_cast<size_t>(i * 5)].Time), 0, 50000.0 + i});
        return shape;
    };
    store["SHFE cu 1809_5001"] = {make(2), make(0), make(1)};
    store["SHFE cu 1810_5001"] = {make(2)};
    ASSERT_TRUE(WriteDrawingFile(path.c_str(), store));
    // The store owns raw pointers, so they are deleted once the file is written.
    for (auto& [key, shapes] : store)
        for (CShape* s : shapes)
            delete s;
    chart.LoadShapes(path.c_str());
    // The 2 are make(2) and make(1) from the chart's key: the empty record and the 1810 key's
    // shape are not loaded.
    EXPECT_EQ(chart.GetShapes(nullptr, 0), 2) << "the record without points is skipped, the other key ignored";
}

TEST_F(ChartDrawingFile, DamagedFileKeepsGroupsReadBeforeTheDamage)
{
    CreateKLine(100);
    ShapeStoreMap store;
    auto* a = new CShape;
    a->Type = 1;
    a->Points.push_back({static_cast<int>(bars[3].Time), 0, 1.0});
    auto* b = new CShape;
    b->Type = 1;
    b->Points.push_back({static_cast<int>(bars[4].Time), 0, 2.0});
    store["SHFE cu 1809_5001"] = {a};
    // This key sorts after the chart's key, so its group is the one the 6 cut bytes damage.
    store["ZZZ"] = {b};
    ASSERT_TRUE(WriteDrawingFile(path.c_str(), store));
    delete a;
    delete b;
    auto bytes = Bytes();
    std::filesystem::resize_file(path, bytes.size() - 6);
    ShapeStoreMap loaded;
    // The result is not checked; only what was read before the damage matters.
    ReadDrawingFile(path.c_str(), loaded);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.begin()->first, CString("SHFE cu 1809_5001"));
    // The damaged file is kept whole before the chart rewrites it.
    std::ifstream kept(path + ".bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}),
              std::string(bytes.begin(), bytes.end() - 6));
    // Writing the file again leaves the .bad copy in place.
    ASSERT_TRUE(WriteDrawingFile(path.c_str(), loaded));
    EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
    for (auto& [key, shapes] : loaded)
        for (CShape* s : shapes)
            delete s;
}

TEST_F(ChartDrawingFile, SavingWithoutDrawingsDeletesTheFileAndDeletingSaves)
{
    CreateKLine(100);
    IKShape* shape = Add(chart, Info(1, {20}));
    ASSERT_NE(shape, nullptr);
    chart.SaveShapes(path.c_str());
    ASSERT_TRUE(std::filesystem::exists(path));
    chart.SaveShapes(path.c_str());
    // Deleting writes the chart's own file in user/shape, and once the last drawing is gone it
    // removes that file.
    chart.DeleteShape(shape);
    EXPECT_EQ(chart.GetShapes(nullptr, 0), 0);
    std::filesystem::path paneFile = dir / "user" / "shape" / "SHFE_cu_1809_5_1.shape";
    EXPECT_FALSE(std::filesystem::exists(paneFile)) << "deleting the last drawing deletes the chart's file";
    // A save with no drawings removes the file at the explicit path as well.
    chart.SaveShapes(path.c_str());
    EXPECT_FALSE(std::filesystem::exists(path));
    chart.DoCommand(25);
    EXPECT_FALSE(std::filesystem::exists(paneFile)) << "delete-all without drawings asks nothing, writes nothing";
    EXPECT_EQ(chart.GetDrawState(), 0);
    // A browser that was never created has no panes, so AddShape returns nullptr.
    CQutoChartBrowser empty;
    EXPECT_EQ(Add(empty, Info(1, {20})), nullptr) << "no panes, no shape";
}

TEST_F(ChartDrawingFile, ContractCodesCannotLeadTheFileOutOfItsFolder)
{
    // The breed code is set before the chart is created, because the file name is built from it.
    std::strcpy(market.breed.Code, "..\\..");
    CreateKLine(100);
    IKShape* shape = Add(chart, Info(1, {20}));
    ASSERT_NE(shape, nullptr);
    std::filesystem::create_directories(dir / "user" / "shape");
    // keep.shape lies one level above user/shape, where a name that climbed out of its folder
    // could reach.
    std::ofstream(dir / "keep.shape") << "x";
    chart.DeleteShape(Add(chart, Info(1, {30})));
    EXPECT_TRUE(std::filesystem::exists(dir / "keep.shape"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "user" / "shape"));
}

} // namespace

namespace {

// Two charts of one contract and period share one drawing file: each save
// takes over what the other chart drew there, and a drawing deleted in one
// chart leaves the file while the other's stay.
TEST_F(ChartDrawingFile, TwoChartsOfOneContractKeepEachOthersDrawings)
{
    CreateKLine(100);
    const std::string shared = (dir / "user" / "shape" / "SHFE_cu_1809_5_1.shape").string();
    std::filesystem::create_directories(dir / "user" / "shape");
    CQutoChartBrowser second;
    ASSERT_TRUE(second.Create(&market.contract, 5, 1, &area, host.m_hWnd));
    second.SetSeriesBars(bars.data(), 100, 0, 0, 0, true);
    // The shared file does not exist yet; both charts start empty and watch the same path.
    chart.LoadShapes(shared.c_str());
    second.LoadShapes(shared.c_str());
    // A fresh reader loads the file and counts its drawings, which is what the file holds
    // regardless of either chart's memory.
    auto countIn = [&](const std::string& file) {
        CQutoChartBrowser reader;
        EXPECT_TRUE(reader.Create(&market.contract, 5, 1, &area, host.m_hWnd));
        reader.SetSeriesBars(bars.data(), 100, 0, 0, 0, true);
        reader.LoadShapes(file.c_str());
        return reader.GetShapes(nullptr, 0);
    };

    IKShape* first = Add(chart, Info(5, {10, 40}));
    chart.SaveShapes(shared.c_str());
    IKShape* other = Add(second, Info(1, {20}));
    // Equal drawings are not merged: the second chart saves 2 lines, and with the first chart's
    // segment that makes 3.
    Add(second, Info(1, {20}));  // two equal lines count twice
    second.SaveShapes(shared.c_str());
    EXPECT_EQ(countIn(shared), 3) << "the second chart's save keeps the first chart's segment";
    chart.SaveShapes(shared.c_str());
    EXPECT_EQ(countIn(shared), 3) << "and the first chart's next save keeps the second's lines";

    // DeleteShape writes the file itself, with no SaveShapes call.
    chart.DeleteShape(first);  // saves the file itself
    EXPECT_EQ(countIn(shared), 2) << "a drawing deleted in its own chart leaves the file";
    second.DeleteShape(other);
    EXPECT_EQ(countIn(shared), 1);
    IKShape* rest = nullptr;
    second.GetShapes(&rest, 1);
    second.DeleteShape(rest);
    EXPECT_FALSE(std::filesystem::exists(shared)) << "the last drawing of both charts deletes the file";
}

// A drawing deleted or moved in one of two charts of one contract and period
// stays deleted or moved when the other chart saves afterwards: the file, as
// a fresh load (the program started again) reads it, holds what the user did
// last in either chart, and the other chart shows it too.
TEST_F(ChartDrawingFile, ADeletionOrMoveInOneChartSurvivesTheOthersSave)
{
    CreateKLine(100);
    std::filesystem::create_directories(dir / "user" / "shape");
    const std::string shared = (dir / "user" / "shape" / "SHFE_cu_1809_5_1.shape").string();
    auto open = [&](CQutoChartBrowser& browser) {
        ASSERT_TRUE(browser.Create(&market.contract, 5, 1, &area, host.m_hWnd));
        browser.SetSeriesBars(bars.data(), 100, 0, 0, 0, true);
        browser.LoadShapes(shared.c_str());
    };
    // A multiset of record texts compares drawings regardless of order while still counting
    // duplicates.
    auto records = [&](CQutoChartBrowser& browser) {
        std::multiset<std::string> texts;
        std::vector<IKShape*> shapes(static_cast<size_t>(browser.GetShapes(nullptr, 0)));
        browser.GetShapes(shapes.data(), static_cast<int>(shapes.size()));
        for (IKShape* shape : shapes)
            texts.insert(ShapeRecordText(*static_cast<CShape*>(shape)));
        return texts;
    };
    auto onRestart = [&] {
        CQutoChartBrowser fresh;
        open(fresh);
        return records(fresh);
    };
    {
        // The scope destroys the earlier browser before the other two charts load what it saved.
        CQutoChartBrowser earlier;  // an earlier session drew a segment and a line
        open(earlier);
        Add(earlier, Info(5, {10, 40}));
        Add(earlier, Info(1, {20}));
        earlier.SaveShapes(shared.c_str());
    }
    CQutoChartBrowser second;
    chart.LoadShapes(shared.c_str());
    open(second);
    ASSERT_EQ(chart.GetShapes(nullptr, 0), 2);
    ASSERT_EQ(second.GetShapes(nullptr, 0), 2);
    IKShape* shapes[2];
    chart.GetShapes(shapes, 2);

    // shapes[0] is the segment, because shapes come back in the order they were added.
    chart.DeleteShape(shapes[0]);  // the segment goes (saved at once)
    auto* line = static_cast<CShape*>(shapes[1]);
    // The point is changed directly, outside the chart, so only the SaveShapes that follows puts
    // the move into the file.
    line->Points[0].Price += 100.0;  // the line is moved and dropped
    line->Points[0].Time = static_cast<int>(bars[30].Time);
    chart.SaveShapes(shared.c_str());
    const std::multiset<std::string> afterFirst = onRestart();
    ASSERT_EQ(afterFirst.size(), 1u);
    EXPECT_EQ(*afterFirst.begin(), ShapeRecordText(*line));

    IKShape* drawn = Add(second, Info(1, {70}));  // the other chart draws and saves
    ASSERT_NE(drawn, nullptr);
    std::multiset<std::string> expected = afterFirst;
    expected.insert(ShapeRecordText(*static_cast<CShape*>(drawn)));
    second.SaveShapes(shared.c_str());
    EXPECT_EQ(onRestart(), expected) << "the deleted segment and the line's old place stay gone";
    EXPECT_EQ(records(second), expected) << "and the other chart shows what the file holds";

    chart.SaveShapes(shared.c_str());
    EXPECT_EQ(onRestart(), expected) << "the first chart's next save takes the other's new line over";
    EXPECT_EQ(records(chart), expected);
}

// Drawings are anchored by time: when the series under them is loaded again
// with bars the chart had missed (a lost link), and when older history
// grows it at its front, every point stays on the bar of its time.
TEST_F(ChartDrawingFile, DrawingsStayOnTheirBarsWhenTheSeriesIsReplacedOrGrowsAtItsFront)
{
    CreateKLine(300);
    const std::vector<DC_KData> all = bars;
    // gapped holds bars 100..299 without two of them. Gapped index 130 is bar 100 + 130 = 230 of
    // the full series.
    std::vector<DC_KData> gapped(all.begin() + 100, all.end());
    gapped.erase(gapped.begin() + 130, gapped.begin() + 132);  // bars 230 and 231 missed
    chart.SetSeriesBars(gapped.data(), static_cast<int>(gapped.size()), 0, 0, 0, true);
    // Info reads the full bars vector, so 220 and 260 are times taken from the full series and
    // placed on the gapped one.
    ASSERT_NE(Add(chart, Info(5, {220, 260})), nullptr);
    ASSERT_NE(Add(chart, Info(21, {280}, "note")), nullptr);
    // Paints first so each point's BarIndex is resolved, then lists every point whose bar time
    // differs from its own.
    auto offBars = [&] {
        chart.Redraw();
        GrabWindow(chart.GetHwnd());
        std::string out;
        IKShape* shapes[2] = {};
        chart.GetShapes(shapes, 2);
        for (IKShape* shape : shapes)
            for (const ChartDot& dot : static_cast<CShape*>(shape)->Points) {
                const int shown = static_cast<int>(chart.TimeAxis->Bar(dot.BarIndex).Time);
                if (shown != dot.Time)
                    out += "a point of " + std::to_string(dot.Time) + " on bar " + std::to_string(dot.BarIndex) +
                           " of " + std::to_string(shown) + "\n";
            }
        return out;
    };
    EXPECT_EQ(offBars(), "") << "as drawn";
    // After this load the bar of time 260 moves from gapped index 158 (260 - 100 - 2) to 160.
    // After the next load, with all 300 bars, it moves to 260.
    chart.SetSeriesBars(all.data() + 100, 200, 0, 0, 0, true);
    EXPECT_EQ(offBars(), "") << "after the series came again with the missed bars";
    chart.SetSeriesBars(all.data(), 300, 0, 0, 0, true);
    EXPECT_EQ(offBars(), "") << "after older history";
}

} // namespace
