/*
 * Exercises the chart's series layer: the record store CSeriesData and its merge rules, candle
 * value ranges with their cache, swing marks and titles, indicator captions and line ranges,
 * values shared with their owner, CIndicatorItems lookups, and first-in-first-out pairing of trade
 * points. Each fixture wires a CTimeAxis to the bars it spaces before any range is asked for.
 * ChartCandle points the series at the axis, initialises the series, then hands the axis the
 * series' Bars. ChartGroup loads ten daily bars and sets the axis range to 0..9 before attaching
 * the group.
 */
#include "chart/CandleSeries.h"
#include "chart/IndicatorGroup.h"
#include "chart/SeriesData.h"
#include "chart/TimeAxis.h"
#include "chart/TradePointSeries.h"
#include "include/SeriesColumns.h"
#include "tests/chart/ChartTestData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Open, high, low and close all equal close, so one number sets the bar's whole price span and
// expected ranges can be read straight off the closes; time defaults to 0.
DC_KData Bar(float close, std::int64_t time = 0)
{
    DC_KData b;
    b.Open = b.High = b.Low = b.Close = close;
    b.Time = time;
    return b;
}

// An empty store answers any index with a default record. Once filled, indexes past the end or
// below zero give the last record, so 3, 8 and -1 all read Close 3.
TEST(ChartSeriesData, LookupsNeverFail)
{
    CSeriesData<DC_KData> data;
    EXPECT_EQ(data.GetItem(3).Close, 0.0f) << "empty: the all-zero default record";
    DC_KData bars[] = {Bar(1), Bar(2), Bar(3)};
    data.SetData(bars, 3, 2, false);
    for (int index : {3, 8, -1})
        EXPECT_EQ(data.GetItem(index).Close, 3.0f) << index;
    EXPECT_EQ(data.GetItem(1).Close, 2.0f);
}

// Traces the merge. The first load replaces everything, so Replaced() is 1. A load with the same
// count copies only the last record, so 9,9,4 over 1,2,3 gives 1,2,4 and Replaced() is 0. A longer
// load keeps the records before the old last one and takes the rest, giving 1,2,5,6. A shorter
// count replaces everything, and a count of 0 empties the store.
TEST(ChartSeriesData, MergeRules)
{
    CSeriesData<DC_KData> data;
    DC_KData first[] = {Bar(1), Bar(2), Bar(3)};
    data.SetData(first, 3, 0, false);
    EXPECT_EQ(data.Replaced(), 1);
    DC_KData same[] = {Bar(9), Bar(9), Bar(4)};
    data.SetData(same, 3, 0, false);
    EXPECT_EQ(data.GetItem(0).Close, 1.0f) << "same count: only the last record changes";
    EXPECT_EQ(data.GetItem(2).Close, 4.0f);
    EXPECT_EQ(data.Replaced(), 0);
    DC_KData grown[] = {Bar(9), Bar(9), Bar(5), Bar(6)};
    data.SetData(grown, 4, 0, false);
    EXPECT_EQ(data.GetItem(1).Close, 2.0f);
    EXPECT_EQ(data.GetItem(2).Close, 5.0f) << "the previously last record is refreshed";
    EXPECT_EQ(data.GetItem(3).Close, 6.0f);
    data.SetData(grown, 2, 0, false);
    EXPECT_EQ(data.Count(), 2);
    EXPECT_EQ(data.GetItem(0).Close, 9.0f) << "a shorter list replaces everything";
    EXPECT_EQ(data.Replaced(), 1);
    data.SetData(grown, 0, 0, false);
    EXPECT_EQ(data.Count(), 0);
}

struct ChartCandle : ::testing::Test {
    charttest::Market market;
    CTimeAxis axis{nullptr, 5, 1};
    CCandleSeries series;
    void SetUp() override
    {
        axis.SetBand(CRect(0, 380, 800, 400));
        series.TimeAxis = &axis;
        series.Init(market.contract, 5, 1);
        axis.SetData(&series.Bars);
    }
};

// Ten bars with closes 100..109, and bar 3's low set to 50, give a range of 50..109. Growing to 15
// bars keeps the cache and lifts the high to 114, with CacheLast at 14. A changed first-bar time
// counts as new data, so the full rescan finds bar 1's low of 10.
TEST_F(ChartCandle, ValueRangeResumesFromItsCache)
{
    std::vector<DC_KData> bars;
    for (int i = 0; i < 20; ++i)
        bars.push_back(Bar(100.0f + i, 1000 + i));
    bars[3].Low = 50;
    series.SetBars(bars.data(), 10);
    // The view runs past the loaded bars; only the ten given to SetBars are scanned, which is why
    // the high is 109 and not 119.
    axis.SetRange(0, 30);
    double lo, hi;
    ASSERT_TRUE(series.GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 50);
    EXPECT_EQ(hi, 109);
    series.SetBars(bars.data(), 15);
    ASSERT_TRUE(series.GetValueRange(&lo, &hi));
    EXPECT_EQ(hi, 114) << "appended bars extend the cached range";
    EXPECT_EQ(series.CacheLast, 14);
    bars[0].Time = 1;
    bars[1].Low = 10;
    series.SetBars(bars.data(), 15);
    ASSERT_TRUE(series.GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 10) << "a new first bar time replaces the bars and rescans";
    // An inverted range covers no bars: the call returns false and writes 0 and 99 over the
    // previous results.
    axis.SetRange(20, 19);
    EXPECT_FALSE(series.GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);
}

// At first only the two bars at 7 are loaded, so the range is 7..7. Widening by 1.2 times a zero
// spread leaves CacheMin at 7. Loading all four adds a bar whose close is DC_EMPTY_VALUE and whose
// high is 1000, which is skipped, and a bar at 0, which counts and lowers the minimum.
TEST_F(ChartCandle, EmptyBarsAreSkippedAndFlatRangesWidenTheCache)
{
    DC_KData bars[] = {Bar(7, 1), Bar(7, 2), Bar(DC_EMPTY_VALUE, 3), Bar(0, 4)};
    bars[2].High = 1000;
    series.SetBars(bars, 2);
    axis.SetRange(0, 3);
    double lo, hi;
    ASSERT_TRUE(series.GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 7);
    EXPECT_NEAR(series.CacheMin, 7, 1e-9) << "a flat pair widens by 1.2 times a zero difference";
    series.SetBars(bars, 4);
    ASSERT_TRUE(series.GetValueRange(&lo, &hi));
    EXPECT_EQ(hi, 7) << "the empty bar's high does not count";
    EXPECT_EQ(lo, 0) << "a close of 0.0 is a value";
}

// With Overlay set, the title appends the scale as (X…) unless the scale is within a tiny distance
// of 1. The scale 1.25 keeps two decimals, while 2 and 0.5 show one. Once Name is set it becomes
// the whole title, and the scale of 1.25 still in place is not shown.
TEST_F(ChartCandle, OverlayTitleShowsTheScale)
{
    series.Overlay = 1;
    struct Case {
        double scale;
        const char* expected;
    } cases[] = {{2, "沪铜1809 (X2.0)"}, {0.5, "沪铜1809 (X0.5)"}, {1.000001, "沪铜1809"}, {1.25, "沪铜1809 (X1.25)"}};
    for (const Case& c : cases) {
        series.Scale = c.scale;
        EXPECT_EQ(std::string(series.TitleText()), c.expected);
    }
    series.Name = "主连";
    EXPECT_EQ(std::string(series.TitleText()), "主连");
}

// Twelve bars rise by 2 each, with one dip from 108 to 107 at bar 5, and every high and low sits
// one away from its close. One swing is found, so SwingMarkList holds exactly one high mark (1)
// and one low mark (-1).
TEST_F(ChartCandle, SwingPointsOfASteadyRiseWithOneDip)
{
    std::vector<DC_KData> bars;
    double prices[] = {100, 102, 104, 106, 108, 107, 109, 111, 113, 115, 117, 119};
    for (int i = 0; i < 12; ++i) {
        DC_KData b = Bar(static_cast<float>(prices[i]), i + 1);
        b.High = b.Close + 1;
        b.Low = b.Close - 1;
        bars.push_back(b);
    }
    series.SetBars(bars.data(), 12);
    axis.SetRange(0, 11);
    series.FindSwingPoints(0, 11);
    ASSERT_EQ(series.SwingMarks, 1);
    int highs = 0, lows = 0;
    for (int m : series.SwingMarkList) {
        highs += m == 1;
        lows += m == -1;
    }
    EXPECT_EQ(highs, 1);
    EXPECT_EQ(lows, 1);
    EXPECT_EQ(series.SwingMarkList[0], -1) << "the lowest low is added for a single swing high";
    EXPECT_EQ(series.SwingMarkList[11], 1) << "the last swing is carried to the end of the view";
}

TEST(ChartIndicatorSeries, TitleValueTexts)
{
    EXPECT_EQ(std::string(CIndicatorGroup::ValueText("MA5", 3520.7, 2)), "MA5:3521  ");
    EXPECT_EQ(std::string(CIndicatorGroup::ValueText("MA5", 0.5, 2)), "MA5:0.5  ");
    EXPECT_EQ(std::string(CIndicatorGroup::ValueText("K", 12.0, 4)), "K:12  ");
    EXPECT_EQ(std::string(CIndicatorGroup::ValueText("D", -19872.3, 2)), "D:  ");
    // A value that is not a number never reaches the caption as "nan".
    EXPECT_EQ(std::string(CIndicatorGroup::ValueText("ADX", std::nan(""), 2)), "ADX:  ");
    EXPECT_EQ(std::string(CIndicatorGroup::ValueText("VR", HUGE_VAL, 2)), "VR:  ");
}

// AddLine builds a heap SeriesLine whose plain Values hold the given numbers and appends it to
// data.Lines. A test that removes a line deletes it itself.
struct ChartGroup : ::testing::Test {
    CTimeAxis axis{nullptr, 5, 1};
    CSeriesData<DC_KData> bars;
    CIndicatorGroup group;
    SeriesGroup data;
    void SetUp() override
    {
        auto daily = charttest::DailyBars(10);
        bars.SetData(daily.data(), 10, 0, true);
        axis.SetData(&bars);
        axis.SetBand(CRect(0, 380, 800, 400));
        axis.SetRange(0, 9);
        group.TimeAxis = &axis;
    }
    SeriesLine* AddLine(std::vector<double> values, int ownScale = 0)
    {
        auto* line = new SeriesLine;
        for (double v : values) {
            SeriesItem item;
            item.Value = v;
            line->Values.push_back(item);
        }
        line->OwnScale = ownScale;
        data.Lines.push_back(line);
        return line;
    }
};

// CHART_EMPTY_ITEM and -19872 are skipped, so the first line spans 1..5 and the second 2..9, and
// the group spans 1..9. After the last line leaves the record, SetData trims the group to one line
// and the high falls to 5.
TEST_F(ChartGroup, RangesSkipMarkersAndLinesFollowTheRecord)
{
    AddLine({1, CHART_EMPTY_ITEM, -19872, 5, 3});
    AddLine({2, 9, 4});
    group.SetData(&data);
    ASSERT_EQ(group.Lines.size(), 2u);
    double lo, hi;
    ASSERT_TRUE(group.GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 9);
    delete data.Lines.back();
    data.Lines.pop_back();
    group.SetData(&data);
    ASSERT_EQ(group.Lines.size(), 1u) << "surplus lines are deleted from the end";
    ASSERT_TRUE(group.GetValueRange(&lo, &hi));
    EXPECT_EQ(hi, 5);
}

// A group whose only line has OwnScale set still takes that line's 10..30 as its range, and
// GetOwnScaleRange reports the same high.
TEST_F(ChartGroup, AnOwnScaleLineAloneGivesTheGroupItsRange)
{
    AddLine({10, 20, 30}, 1);
    group.SetData(&data);
    double lo, hi;
    ASSERT_TRUE(group.GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 30);
    ASSERT_TRUE(group.GetOwnScaleRange(&lo, &hi));
    EXPECT_EQ(hi, 30);
}

// Shared values are read where their owner keeps them: the owner's later
// changes (made before it hands the group over again) are what the line
// shows, with no copy on the chart's side; plain values are copied again.
TEST_F(ChartGroup, SharedValuesAreReadInPlaceUntilPlainValuesComeAgain)
{
    auto* line = new SeriesLine;
    line->SharedValues = std::make_shared<std::vector<SeriesItem>>(3);
    for (int i = 0; i < 3; ++i)
        (*line->SharedValues)[static_cast<std::size_t>(i)].Value = i + 1;
    data.Lines.push_back(line);
    group.SetData(&data);
    ASSERT_EQ(group.Lines.size(), 1u);
    const CIndicatorItems& items = group.Lines[0]->Items;
    // The items point at the owner's vector itself and hold one more reference to it, which is why
    // use_count is 2.
    EXPECT_EQ(items.Items(), line->SharedValues->data());
    EXPECT_EQ(line->SharedValues.use_count(), 2);

    // A tick changes the last value, a new bar adds one; every value is read
    // as it now is, not only the last.
    (*line->SharedValues)[0].Value = 7;
    (*line->SharedValues)[2].Value = 30;
    line->SharedValues->push_back(SeriesItem{40});
    group.SetData(&data);
    ASSERT_EQ(items.Count(), 4);
    EXPECT_EQ(items.GetItem(0).Value, 7);
    EXPECT_EQ(items.GetItem(2).Value, 30);
    EXPECT_EQ(items.GetItem(9).Value, 40) << "past the end: the last record";
    double lo, hi;
    // The shared values now read 7, 2, 30, 40, so the range runs from 2 to 40.
    ASSERT_TRUE(group.Lines[0]->GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 40);

    // The values outlive the owner's group while the chart shows them.
    std::weak_ptr<std::vector<SeriesItem>> held = line->SharedValues;
    line->SharedValues.reset();
    EXPECT_FALSE(held.expired());
    EXPECT_EQ(items.GetItem(3).Value, 40);

    // Plain values again: copied, and the shared ones let go.
    line->Values = {SeriesItem{5}, SeriesItem{6}};
    group.SetData(&data);
    // Copying plain values drops the group's reference, which was the last one, so the weak
    // pointer expires. The items then point at their own copy, not at line->Values.
    EXPECT_TRUE(held.expired());
    ASSERT_EQ(items.Count(), 2);
    EXPECT_NE(items.Items(), line->Values.data());
    EXPECT_EQ(items.GetItem(1).Value, 6);
}

// A line's value alone is its record's value: records or columns, in range,
// past the end, before the start, and none at all.
TEST(ChartIndicatorItems, ValueAtIsTheRecordsValue)
{
    auto columns = std::make_shared<SeriesColumns>();
    columns->Values = {1.5, -2, 7e9};
    columns->Values2 = {4, 5, 6};
    const std::vector<SeriesItem> records = {SeriesItem{3}, SeriesItem{-8.25}};
    CIndicatorItems fromColumns, fromRecords, none, noColumns;
    // The shared columns carry three values, but the count given is 2, so records past index 1
    // read like the last record.
    fromColumns.ShareColumns(columns, 2);
    fromRecords.SetData(records.data(), 2, 2, true);
    noColumns.ShareColumns(std::make_shared<SeriesColumns>(), 2);
    for (const CIndicatorItems* items : {&fromColumns, &fromRecords, &none, &noColumns})
        for (int index : {-5, -1, 0, 1, 2, 3, 1000})
            EXPECT_EQ(items->ValueAt(index), items->GetItem(index).Value) << index;
}

// Builds a trade record from a type, a quantity, a bar index and a price.
TradePoint Trade(int type, int quantity, int bar, double price)
{
    TradePoint p;
    p.Type = type;
    p.Quantity = quantity;
    p.BarIndex = bar;
    p.Price = price;
    return p;
}

TEST(ChartTradePoints, PairingFirstInFirstOut)
{
    TradePoint records[] = {Trade(0, 2, 1, 100), Trade(3, 1, 3, 110), Trade(3, 1, 5, 90), Trade(2, 1, 6, 100),
                            Trade(1, 1, 6, 95)};
    CTradePointSeries series;
    TradePointGroup block;
    block.Records = records;
    block.Count = 5;
    series.Fill(block);
    series.BuildTradeLines();
    ASSERT_EQ(series.TradeLines.size(), 2u) << "one opening mark, two closing lines; same-bar pair draws none";
    EXPECT_EQ(series.TradeLines[0].Open, 0);
    EXPECT_EQ(series.TradeLines[0].Close, 1);
    EXPECT_EQ(series.TradeLines[1].Open, 0);
    EXPECT_EQ(series.TradeLines[1].Close, 2);
    EXPECT_EQ(series.Working[3].Quantity, 0) << "the same-bar pair still consumed its quantities";
    block.Count = 2;
    series.Fill(block);
    series.BuildTradeLines();
    EXPECT_EQ(series.TradeLines.size(), 1u) << "a shorter refill restarts the pairing";
    EXPECT_EQ(series.Capacity, 105) << "first fill sized count + 100";
}

} // namespace
