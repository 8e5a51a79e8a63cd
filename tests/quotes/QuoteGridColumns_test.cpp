// The quote table's columns: captions, widths, cell texts and colours, and
// the stored column list.
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/Paths.h"
#include "platform/base/Profile.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridColumns.h"
#include "tests/common/TestProgramDir.h"

namespace {

// With Decimals 2, prices print as 3500.00; FeeType 1 makes the fee a rate on the contract value,
// so a 3500 price gives 3500 × 10 × 0.0001 = 3.50 per lot; MarginRate 0.07 prints as 7%.
DC_Breed TestBreed()
{
    DC_Breed breed;
    std::strcpy(breed.Code, "RB");
    breed.Decimals = 2;
    breed.FeeType = 1;
    breed.Fee = 0.0001;
    breed.Unit = 10;
    breed.MarginRate = 0.07;
    return breed;
}

// One expected cell: the column id, the text, and a pointer to the QG_Style member that holds the
// colour it must get.
struct Cell {
    int Id;
    const char* Text;
    COLORREF QG_Style::*Colour;
};

// Every cell is formatted with row argument 6, which column 0 shows as 7; colour starts at 1, so a
// cell that never sets it fails unless the style colour is also 1.
void ExpectCells(const DC_Quote& quote, const DC_Contract& contract, const std::vector<Cell>& cells)
{
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.Id);
        COLORREF colour = 1;
        EXPECT_EQ(FormatGridCell(quote, cell.Id, colour, contract, 6), cell.Text);
        EXPECT_EQ(colour, GetGridStyle().*cell.Colour);
    }
}

// Member pointers into QG_Style are read from the current style at comparison time, so the
// expectations hold whatever colours the style is set to.
constexpr auto Up = &QG_Style::UpColour;
constexpr auto Down = &QG_Style::DownColour;
constexpr auto Key = &QG_Style::KeyTextColour;
constexpr auto Neutral = &QG_Style::NeutralColour;

TEST(QuoteGridColumns, CellsOfAnOrdinaryRow)
{
    const DC_Breed breed = TestBreed();
    DC_Contract contract;
    contract.Breed = &breed;
    std::strcpy(contract.Name, "螺纹2510");
    std::strcpy(contract.Code, "RB2510");
    DC_Quote q;
    q.PreSettlement = 3498;
    q.PreClose = 3490;
    q.LastPrice = 3500;
    q.BidPrice[0] = 3497;
    q.AskPrice[0] = 3498;
    q.BidVolume[0] = 30;
    q.AskVolume[0] = 12;
    q.Open = 3480;
    q.High = 3510;
    q.Low = 0;
    q.Volume = 123456;
    q.OpenInterest = 654321;
    q.PreOpenInterest = 650000;
    q.CurrentVolume = 7;
    q.TickVolume = 250;
    q.Turnover = 123456789;
    q.UpdateTime = 1700000000;  // 2023-11-15 06:13:20 in China
    // Prices are coloured against the previous settlement of 3498: the bid 3497 and the open 3480
    // are Down, the ask 3498 is Neutral and the high 3510 is Up; change 8 is 3500 − 3498 = 2.00,
    // ratio 9 is 2 / 3498 ≈ 0.057%, printed as 0.06%; a zero low shows '--', and columns 18 and 19
    // both show the 3498 settlement.
    ExpectCells(q, contract,
                {
                    {0, "7", Key},
                    {1, "螺纹2510", Key},
                    {2, "3500.00", Up},
                    {3, "7", Neutral},
                    {4, "3497.00", Down},
                    {5, "3498.00", Neutral},
                    {6, "30", Neutral},
                    {7, "12", Neutral},
                    {8, "2.00", Up},
                    {9, "0.06%", Up},
                    {10, "3480.00", Down},
                    {11, "3510.00", Up},
                    {12, "--", Neutral},
                    {13, "123456", Neutral},
                    {14, "654321", Neutral},
                    {15, "650000", Neutral},
                    {18, "3498.00", Neutral},
                    {19, "3498.00", Neutral},
                    {20, "RB2510", Key},
                    {21, "3.50元/手", Key},
                    {22, "7%", Key},
                    {23, "06:13:20", Key},
                    {24, "--", Neutral},
                    {25, "10", Neutral},
                    {26, "2", Neutral},
                    {27, "--", Neutral},
                    {32, "1.23亿", Neutral},
                    {33, "2.50", Up},
                    {35, "", Neutral},
                    {38, "", Neutral},
                    {51, "--", Neutral},
                    {52, "--", Neutral},
                    {-1, "--", Neutral},
                });
}

TEST(QuoteGridColumns, AChangeRatioThatRoundsToZeroIsUnsignedAndNeutral)
{
    const DC_Breed breed = TestBreed();
    DC_Contract contract;
    contract.Breed = &breed;
    DC_Quote q;
    q.PreSettlement = 50000;
    q.LastPrice = 49999;  // -0.002 %
    // Against 50000, a one-point move is ±0.002%, which rounds to 0.00% and prints without a sign
    // in the neutral colour, while the change column still shows ±1.00 with its sign and colour.
    ExpectCells(q, contract, {{9, "0.00%", Neutral}, {8, "-1.00", Down}});
    q.LastPrice = 50001;
    ExpectCells(q, contract, {{9, "0.00%", Neutral}, {8, "1.00", Up}});
    q.LastPrice = 49990;  // -0.02 %
    ExpectCells(q, contract, {{9, "-0.02%", Down}});
    // Limit moves: the ratio is against the settlement, not the last price.
    q.LastPrice = 55000;
    // 5000 / 50000 gives exactly 10.00% in either direction.
    ExpectCells(q, contract, {{9, "10.00%", Up}, {8, "5000.00", Up}});
    q.LastPrice = 45000;
    ExpectCells(q, contract, {{9, "-10.00%", Down}, {8, "-5000.00", Down}});
}

TEST(QuoteGridColumns, RowWithoutSettlementComparesWithThePreviousClose)
{
    const DC_Breed breed = TestBreed();
    DC_Contract contract;
    contract.Breed = &breed;
    DC_Quote q;
    q.PreClose = 3000;
    q.LastPrice = 3010;
    q.BidVolume[0] = 30;
    q.UpdateTime = 10000;
    // Without a previous settlement, the change and ratio cells stay empty and column 18 falls
    // back to the previous close of 3000, so 3010 is Up; column 19 shows '--', and an update time
    // of 10000 prints nothing.
    ExpectCells(q, contract,
                {
                    {2, "3010.00", Up},
                    {8, "", Neutral},
                    {9, "", Neutral},
                    {18, "3000.00", Neutral},
                    {19, "--", Neutral},
                    {23, "", Key},
                    {33, "1.00", Neutral},
                });
    q.LastPrice = 0;
    // A zero last price shows '--', and the fee, which is a rate on that price here, is left
    // empty.
    ExpectCells(q, contract, {{2, "--", Neutral}, {21, "", Key}});
    q.UpdateTime = 10001;
    // One second more is printed: 10001 s is 02:46:41 UTC, shown as 10:46:41 in the UTC+8 local
    // time that these expectations assume.
    ExpectCells(q, contract, {{23, "10:46:41", Key}});
}

TEST(QuoteGridColumns, AmountsAndFees)
{
    DC_Breed breed = TestBreed();
    DC_Contract contract;
    contract.Breed = &breed;
    DC_Quote q;
    q.LastPrice = 3500;
    const std::pair<float, const char*> amounts[] = {
        {123456789, "1.23亿"}, {100000000, "10000.00万"}, {10000, "10000.00"}, {9999, "9999.00"}, {12345, "1.23万"},
    };
    for (const auto& [value, text] : amounts) {
        q.Turnover = value;
        COLORREF colour = 0;
        EXPECT_EQ(FormatGridCell(q, QG_COL_TURNOVER, colour, contract, 0), text);
    }
    // FeeType 0 makes Fee a fixed amount per lot, independent of the 3500 price.
    breed.FeeType = 0;
    breed.Fee = 3;
    COLORREF colour = 0;
    EXPECT_EQ(FormatGridCell(q, QG_COL_FEE, colour, contract, 0), "3.00元/手");
}

TEST(QuoteGridColumns, PainterShowsNoRiseWithoutAnyReference)
{
    DC_Quote q;
    const QG_Style& style = GetGridStyle();
    // With neither a previous close nor a settlement set, the rise colour is turned neutral while
    // the fall colour is kept; any nonzero previous close lets the rise colour through.
    EXPECT_EQ(AdjustGridCellColour(q, style.UpColour), style.NeutralColour);
    EXPECT_EQ(AdjustGridCellColour(q, style.DownColour), style.DownColour);
    q.PreClose = 1;
    EXPECT_EQ(AdjustGridCellColour(q, style.UpColour), style.UpColour);
}

TEST(QuoteGridColumns, CaptionsAndSortableColumns)
{
    EXPECT_STREQ(GetColumnCaption(0), "序号");
    EXPECT_STREQ(GetColumnCaption(9), "幅度%");
    EXPECT_STREQ(GetColumnCaption(23), "更新时间");
    EXPECT_STREQ(GetColumnCaption(24), "");
    EXPECT_STREQ(GetColumnCaption(48), "\t净资产收益率");
    EXPECT_STREQ(GetColumnCaption(51), "总资产");
    EXPECT_STREQ(GetColumnCaption(52), "");
    std::vector<int> sortable;
    for (int id = -1; id <= 52; ++id)
        if (IsSortableColumn(id))
            sortable.push_back(id);
    // Only these ids between -1 and 52 allow sorting; ids with empty captions, such as 24 and 52,
    // are not among them.
    EXPECT_EQ(sortable, (std::vector<int>{0, 1, 2, 4, 5, 8, 9, 10, 13, 14, 20}));
}

TEST(QuoteGridColumns, DefaultWidthsFollowTheLatinFont)
{
    LOGFONT small = {};
    LOGFONT large = {};
    small.lfHeight = -12;
    large.lfHeight = -40;
    std::strcpy(small.lfFaceName, "Calibri");
    std::strcpy(large.lfFaceName, "Calibri");
    // Both fonts get the same face at two sizes, so the unit width, and every width derived from
    // it, can be checked at each size.
    for (const LOGFONT& latin : {small, large}) {
        SetGridFontSource([&](LOGFONT& l, LOGFONT& c) {
            l = latin;
            c = latin;
        });
        GetGridStyle().Init();
        const int u = GetGridUnitWidth(false);
        ASSERT_GT(u, 0);
        // The row height and the fee column are fixed multiples of the unit width u, and id 60,
        // past the captioned range, falls back to 5u below.
        EXPECT_EQ(GetGridStyle().RowHeight, 2 * u);
        EXPECT_EQ(GetDefaultColumnWidth(21), 8 * u);
        // Every column fits its caption as the header draws it (grid Chinese
        // font, 12 pixels of insets, 8 more beside a sort mark); the name
        // column a five-character name with its month, a number column its
        // widest usual value in the Latin font.
        CFont* chinese = &GetGridStyle().ChineseFont;
        CFont* latinFont = &GetGridStyle().LatinFont;
        const int longName = ScreenTextWidth("低硫燃料油2705", chinese) + 12;
        EXPECT_EQ(GetDefaultColumnWidth(1), std::max({static_cast<int>(6.5 * u),
                                                      ScreenTextWidth("名称", chinese) + 20, longName}));
        EXPECT_EQ(GetDefaultColumnWidth(13), std::max({6 * u, ScreenTextWidth("成交量", chinese) + 20,
                                                       ScreenTextWidth("88888888", latinFont) + 12}));
        EXPECT_GE(GetDefaultColumnWidth(8), ScreenTextWidth("-0.035", latinFont) + 12);
        EXPECT_GE(GetDefaultColumnWidth(8), ScreenTextWidth("-123.4", latinFont) + 12);
        EXPECT_EQ(GetDefaultColumnWidth(60), 5 * u);
    }
    // largeUnit comes from the 40-pixel pass, the last one in the loop.
    const int largeUnit = GetGridUnitWidth(false);
    SetGridFontSource([&](LOGFONT& l, LOGFONT& c) { l = c = small; });
    GetGridStyle().Init();
    EXPECT_LT(GetGridUnitWidth(false), largeUnit);
    // Clearing the font source and calling Init again puts the default fonts back for the tests
    // that follow.
    SetGridFontSource(nullptr);
    GetGridStyle().Init();
}

class GridColumnFileTest : public ::testing::Test {
protected:
    std::vector<int> Ids(const std::vector<QG_ColInfo>& columns)
    {
        std::vector<int> ids;
        for (const auto& c : columns)
            ids.push_back(c.Id);
        return ids;
    }
    // Writes the id list and the width list, separated by '|', into the GridCol section of the
    // column file under the test's program directory, creating its config folder first.
    void Store(const char* ids, const char* widths)
    {
        CreateDirectoryPath(GetModuleDir() + "\\config");
        WritePrivateProfileString("GridCol", "DataIdx", ids, GridColumnFilePath());
        WritePrivateProfileString("GridCol", "ColWidth", widths, GridColumnFilePath());
    }
    TestProgramDir dir;
};

TEST_F(GridColumnFileTest, StoredListsReplaceTheDefaultsOnlyWhenTheyAgreeAndAreUsable)
{
    struct Case {
        const char* Ids;
        const char* Widths;
        std::vector<int> Expected;
    };
    std::vector<int> defaults;
    for (int id = 0; id < 24; ++id)
        defaults.push_back(id);
    // Empty items are skipped ('3||2|' gives 3 and 2); lists of unequal length, and empty lists,
    // leave the defaults 0 to 23; a non-number id reads as 0, while an unknown id such as 99 is
    // kept.
    const std::vector<Case> cases = {
        {"3|2", "60|80", {3, 2}},
        {"3||2|", "60|80||", {3, 2}},
        {"0|1|2|3|4", "1|2|3|4", defaults},
        {"", "", defaults},
        {"99|x", "5|7", {99, 0}},
        // Too few columns for the two fixed ones, or a width that is none.
        {"2", "60", defaults},
        {"99|x", "-5|7", defaults},
        {"0|1|2", "50|0|40", defaults},
        {"0|1", "50|99999", defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ids);
        Store(c.Ids, c.Widths);
        std::vector<QG_ColInfo> columns = DefaultGridColumns();
        LoadGridColumns(columns);
        EXPECT_EQ(Ids(columns), c.Expected);
    }
    Store("3|2", "60|80");
    std::vector<QG_ColInfo> columns = DefaultGridColumns();
    LoadGridColumns(columns);
    EXPECT_EQ(columns[0].Width, 60);
    EXPECT_EQ(columns[1].Width, 80);
    // The loaded order replaces the defaults, so the first column is now id 3, captioned 现手.
    EXPECT_STREQ(GetColumnCaption(columns[0].Id), "现手");
}

TEST_F(GridColumnFileTest, SavedListsReadBack)
{
    std::vector<QG_ColInfo> columns(3);
    columns[0] = {0, 50, {}};
    columns[1] = {2, 66, {}};
    columns[2] = {14, 90, {}};
    SaveGridColumns(columns);
    EXPECT_EQ(GetPrivateProfileString("GridCol", "DataIdx", "", GridColumnFilePath()), "0|2|14");
    EXPECT_EQ(GetPrivateProfileString("GridCol", "ColWidth", "", GridColumnFilePath()), "50|66|90");
    std::vector<QG_ColInfo> loaded;
    // Loading into an empty vector fills it from the file, so the saved list does not need
    // defaults to replace.
    LoadGridColumns(loaded);
    EXPECT_EQ(Ids(loaded), (std::vector<int>{0, 2, 14}));
}

}  // namespace
