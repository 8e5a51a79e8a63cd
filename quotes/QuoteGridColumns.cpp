/*
 * Defines the quote table's columns and turns one quote into cell text and colour. A static table
 * indexed by column id gives each column its caption, default width in half grid units and
 * sortability. Every public lookup passes the id through Normalised, so an unknown id reads the
 * QG_COL_EMPTY entry instead of leaving the table. FormatGridCell sends each id to one helper in a
 * fixed order: key columns, change columns, bid/ask ratio, price columns, then plain numbers. The
 * column list is stored as two '|'-joined lists, ids and widths, under one INI section; loading
 * takes both lists whole or leaves the columns unchanged.
 */
#include "quotes/QuoteGridColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/Paths.h"
#include "common/StringSplit.h"
#include "platform/base/Profile.h"
#include "common/ChangeRatioText.h"
#include "quotes/GridStyle.h"

namespace {

// One row of kColumns. Sortable also decides whether GetDefaultColumnWidth leaves room for the
// sort mark.
struct ColumnEntry {
    const char* Caption;
    int HalfUnits;  // default width in half grid units
    bool Sortable;
};

// Indexed directly by column id, so the order of entries is the id order; an entry moved here
// changes which caption and width each id gets.
const ColumnEntry kColumns[QG_COL_LAST_ID + 1] = {
    {"序号", 10, true},       {"名称", 13, true},         {"最新", 10, true},     {"现手", 8, false},
    {"买价", 10, true},       {"卖价", 10, true},         {"买量", 8, false},     {"卖量", 8, false},
    {"涨跌", 8, true},        {"幅度%", 10, true},        {"今开", 10, true},     {"最高价", 10, false},
    {"最低价", 10, false},    {"成交量", 12, true},       {"持仓量", 12, true},   {"昨持仓", 12, false},
    {"涨停价", 10, false},    {"跌停价", 10, false},      {"昨收", 10, false},    {"昨结算", 10, false},
    {"代码", 12, true},       {"手续费", 16, false},      {"保证金", 10, false},  {"更新时间", 12, false},
    {"", 10, false},          {"每手乘数", 10, false},    {"现量", 10, false},    {"1M涨速", 10, false},
    {"3M涨速", 10, false},    {"5M涨速", 10, false},      {"换手%", 10, false},   {"市盈率", 10, false},
    {"成交额", 14, false},    {"量比", 10, false},        {"振幅", 10, false},    {"均价", 10, false},
    {"内盘", 10, false},      {"外盘", 10, false},        {"内外比", 10, false},  {"市盈率LFY", 10, false},
    {"总股本", 14, false},    {"流通A股", 14, false},     {"市净率", 10, false},  {"每股收益EPS", 10, false},
    {"资产负债率", 10, false}, {"销售毛利率", 10, false}, {"主营收入", 14, false}, {"主营收入同比", 10, false},
    {"\t净资产收益率", 10, false}, {"净利润", 14, false}, {"净利润同比", 10, false}, {"总资产", 14, false},
};

// DefaultGridColumns takes ids 0 up to this count in table order, so the default list is the first
// 24 entries of kColumns.
constexpr int kDefaultColumnCount = 24;
// Both stored keys, DataIdx and ColWidth, live in this one section of GridColumnFilePath().
const char* const kSection = "GridCol";
// Size of the buffer each stored list is read into.
constexpr int kMaxListText = 1024;
// The fixed columns every column list starts with.
constexpr INT_PTR kFixedColumnCount = 2;
// Wider than any screen: a stored width beyond it is not a width.
constexpr int kMaxColumnWidth = 4000;
// A five-character commodity name with its month (the longest names end in
// an ellipsis), and the cell's text insets (8 left, 4 right) around a text.
const char* const kWidestName = "低硫燃料油2705";
constexpr int kCellTextInsets = 12;
// The sort mark takes this much of a sorted column's header.
constexpr int kSortMarkWidth = 8;

// The widest values a column shows in the market's usual range, "|" between
// them: six-digit prices without decimals and three-digit ones with three,
// falls of either, volumes of eight digits. Wider values still fit: a
// number is drawn smaller rather than cut.
const char* WidestValues(int id)
{
    // Returns nullptr for columns with no sample values, and GetDefaultColumnWidth then sizes them
    // by caption and unit width only.
    switch (id) {
    case QG_COL_INDEX: return "8888";
    case QG_COL_LAST:
    case QG_COL_BID:
    case QG_COL_ASK:
    case QG_COL_OPEN:
    case QG_COL_HIGH:
    case QG_COL_LOW:
    case QG_COL_UPPER_LIMIT:
    case QG_COL_LOWER_LIMIT:
    case QG_COL_PRE_CLOSE:
    case QG_COL_PRE_SETTLEMENT: return "888888|888.888|8888.88";
    case QG_COL_CHANGE: return "-8.888|-888.8|-88888";
    case QG_COL_CHANGE_RATIO: return "-88.88%";
    case QG_COL_CURRENT_VOLUME:
    case QG_COL_BID_VOLUME:
    case QG_COL_ASK_VOLUME: return "888888";
    case QG_COL_VOLUME:
    case QG_COL_OPEN_INTEREST:
    case QG_COL_PRE_OPEN_INTEREST: return "88888888";
    case QG_COL_UPDATE_TIME: return "88:88:88";
    case QG_COL_TURNOVER: return "8888.88亿";
    default: return nullptr;
    }
}

// Splits the samples at '|' and keeps the widest as drawn in the given font; for prices, the
// widest of "888888", "888.888" and "8888.88" wins.
int WidestValueWidth(const char* values, CFont* font)
{
    int widest = 0;
    CStringArray pieces;
    SplitString(values, pieces, '|', false);
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i)
        widest = std::max(widest, ScreenTextWidth(pieces[i], font));
    return widest;
}

// Negative ids and ids past the last one become QG_COL_EMPTY, so -1 or 99 both read an empty,
// unsortable column.
int Normalised(int id)
{
    return id < 0 || id > QG_COL_LAST_ID ? QG_COL_EMPTY : id;
}

// A contract without a breed shows its prices with no decimals.
int DecimalsOf(const DC_Contract& contract)
{
    return contract.Breed ? contract.Breed->Decimals : 0;
}

// The previous settlement, or the previous close when there is none.
double ReferencePrice(const DC_Quote& q)
{
    // A previous settlement within 1e-6 of zero counts as missing: PreSettlement 0 with PreClose
    // 3500 gives 3500.
    return std::fabs(q.PreSettlement) < 1e-6f ? q.PreClose : q.PreSettlement;
}

CString Number(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CString Integer(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

// A price of exactly zero means no price and shows "--". Otherwise the colour comes from comparing
// with reference within 1e-6: 3510 against 3500 with 2 decimals gives "3510.00" in the up colour.
// With a zero reference every price shows up, which AdjustGridCellColour turns back to neutral.
CString Price(double value, double reference, int decimals, COLORREF& colour)
{
    const QG_Style& style = GetGridStyle();
    if (value == 0) {
        colour = style.NeutralColour;
        return "--";
    }
    if (value > reference + 1e-6)
        colour = style.UpColour;
    else if (value < reference - 1e-6)
        colour = style.DownColour;
    else
        colour = style.NeutralColour;
    CString text;
    text.Format("%.*f", decimals, value);
    return text;
}

// Both limits are exclusive: 250000000 gives "2.50亿", 15000 gives "1.50万", and exactly 10000 stays
// "10000.00".
CString Amount(double value)
{
    if (value > 100000000)
        return Number("%.2f亿", value / 100000000);
    if (value > 10000)
        return Number("%.2f万", value / 10000);
    return Number("%.2f", value);
}

// Values within 1e-6 of zero are neutral, so rounding noise does not colour a cell.
COLORREF SignColour(double x)
{
    const QG_Style& style = GetGridStyle();
    if (x > 1e-6)
        return style.UpColour;
    if (x < -1e-6)
        return style.DownColour;
    return style.NeutralColour;
}

// The contract's fixed char arrays need not end in a terminator; strnlen keeps the read inside the
// array.
CString FixedText(const char* text, std::size_t size)
{
    return CString(text, static_cast<int>(strnlen(text, size)));
}

// The time is read as seconds and shown in local time as HH:MM:SS; times at or below
// DC_MIN_QUOTE_TIME give an empty cell.
CString ClockText(std::int64_t time)
{
    if (time < 0 || time <= DC_MIN_QUOTE_TIME)
        return "";
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local = {};
    localtime_r(&t, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// Blank without a last price or a breed. FeeType 1 scales Fee by the lot unit and the last price
// (Fee 0.0001, Unit 10, price 3500 gives "3.50元/手"); any other type shows Fee itself.
CString FeeText(const DC_Quote& q, const DC_Contract& contract)
{
    if (q.LastPrice < 1e-4f || !contract.Breed)
        return "";
    const DC_Breed& breed = *contract.Breed;
    const double fee = breed.FeeType == 1 ? breed.Fee * breed.Unit * q.LastPrice : breed.Fee;
    return Number("%.2f元/手", fee);
}

// Change and change ratio are shown only with a settlement and a last price.
bool HasChange(const DC_Quote& q)
{
    // Unlike ReferencePrice there is no fallback to the previous close, so a quote with only a
    // close shows blank change cells.
    return q.PreSettlement >= 1e-5f && q.LastPrice >= 1e-5f;
}

CString ChangeCell(const DC_Quote& q, int id, int decimals, COLORREF& colour)
{
    if (!HasChange(q))
        return "";
    const double change = static_cast<double>(q.LastPrice) - q.PreSettlement;
    if (id == QG_COL_CHANGE) {
        colour = SignColour(change);
        CString text;
        text.Format("%.*f", decimals, change);
        return text;
    }
    const double ratio = change / q.PreSettlement;
    colour = ChangeRatioRoundsToZero(100 * ratio) ? GetGridStyle().NeutralColour : SignColour(ratio);
    return ChangeRatioText(100 * ratio);
}

CString BidAskRatio(const DC_Quote& q, COLORREF& colour)
{
    // With no ask volume the ratio is 1.00 and neutral; bid 30 against ask 20 gives "1.50" in the
    // up colour.
    const double ratio = q.AskVolume[0] <= 0 ? 1.0 : static_cast<double>(q.BidVolume[0]) / q.AskVolume[0];
    const QG_Style& style = GetGridStyle();
    colour = ratio > 1 ? style.UpColour : ratio < 1 ? style.DownColour : style.NeutralColour;
    return Number("%.2f", ratio);
}

CString KeyCell(const DC_Quote& q, int id, const DC_Contract& contract, int rowIndex)
{
    // Only ids that IsKeyColumn accepts reach here, so the default branch serves
    // QG_COL_UPDATE_TIME. An id added to IsKeyColumn needs its own case, or it shows the update
    // time.
    switch (id) {
    case QG_COL_INDEX:
        return Integer(rowIndex + 1);
    case QG_COL_NAME:
        return FixedText(contract.Name, sizeof contract.Name);
    case QG_COL_CODE:
        return FixedText(contract.Code, sizeof contract.Code);
    case QG_COL_FEE:
        return FeeText(q, contract);
    case QG_COL_MARGIN:
        // The rate is shown as a whole percent: 0.08 gives "8%".
        return contract.Breed ? Number("%.0f%%", contract.Breed->MarginRate * 100) : CString();
    default:
        return ClockText(q.UpdateTime);
    }
}

// FormatGridCell draws these columns in KeyTextColour, not in a rise or fall colour.
bool IsKeyColumn(int id)
{
    return id == QG_COL_INDEX || id == QG_COL_NAME || id == QG_COL_CODE || id == QG_COL_FEE ||
           id == QG_COL_MARGIN || id == QG_COL_UPDATE_TIME;
}

// handled tells the caller whether the id was a price column at all, since an empty text alone
// cannot show that.
CString PriceCell(const DC_Quote& q, int id, int decimals, COLORREF& colour, bool& handled)
{
    const double reference = ReferencePrice(q);
    handled = true;
    switch (id) {
    case QG_COL_LAST:
        return Price(q.LastPrice, reference, decimals, colour);
    case QG_COL_BID:
        return Price(q.BidPrice[0], reference, decimals, colour);
    case QG_COL_ASK:
        return Price(q.AskPrice[0], reference, decimals, colour);
    case QG_COL_OPEN:
        return Price(q.Open, reference, decimals, colour);
    case QG_COL_HIGH:
        return Price(q.High, reference, decimals, colour);
    case QG_COL_LOW:
        return Price(q.Low, reference, decimals, colour);
    case QG_COL_UPPER_LIMIT:
        return Price(q.UpperLimit, reference, decimals, colour);
    case QG_COL_LOWER_LIMIT:
        return Price(q.LowerLimit, reference, decimals, colour);
    case QG_COL_PRE_CLOSE:
        // The previous-close column shows the reference price, so it shows the previous settlement
        // whenever there is one.
        return Price(reference, reference, decimals, colour);
    default:
        handled = false;
        return "";
    }
}

// Reached last. Every cell here keeps the neutral colour FormatGridCell set first; ids with no
// case show "--".
CString PlainCell(const DC_Quote& q, int id, int decimals, const DC_Contract& contract)
{
    switch (id) {
    case QG_COL_CURRENT_VOLUME:
        return Integer(q.CurrentVolume);
    case QG_COL_BID_VOLUME:
        return Integer(q.BidVolume[0]);
    case QG_COL_ASK_VOLUME:
        return Integer(q.AskVolume[0]);
    case QG_COL_VOLUME:
        return Integer(q.Volume);
    case QG_COL_OPEN_INTEREST:
        return Integer(q.OpenInterest);
    case QG_COL_PRE_OPEN_INTEREST:
        return Integer(q.PreOpenInterest);
    case QG_COL_PRE_SETTLEMENT: {
        if (q.PreSettlement == 0)
            return "--";
        CString text;
        text.Format("%.*f", decimals, static_cast<double>(q.PreSettlement));
        return text;
    }
    case QG_COL_MULTIPLIER:
        return contract.Breed ? Number("%g", contract.Breed->Unit) : CString();
    case QG_COL_TICK_VOLUME:
        // Integer division: a TickVolume of 250 shows 2.
        return Integer(q.TickVolume / 100);
    case QG_COL_TURNOVER:
        return Amount(q.Turnover);
    case QG_COL_AVERAGE:
    case QG_COL_INNER:
    case QG_COL_OUTER:
    case QG_COL_INNER_OUTER_RATIO:
        return "";
    default:
        return "--";
    }
}

}  // namespace

const char* GetColumnCaption(int id)
{
    return kColumns[Normalised(id)].Caption;
}

bool IsNameColumn(int id)
{
    return id == QG_COL_NAME || id == QG_COL_CODE;
}

bool IsSortableColumn(int id)
{
    return kColumns[Normalised(id)].Sortable;
}

// The base width is HalfUnits grid half-units: 13 half-units at a unit width of 20 gives 130
// pixels. The fee column keeps this base, while every other column takes the larger of the base
// and its measured text.
int GetDefaultColumnWidth(int id)
{
    id = Normalised(id);
    const int width = kColumns[id].HalfUnits * GetGridUnitWidth(false) / 2;
    if (id == QG_COL_FEE)
        return width;
    // The caption as the header draws it: in the grid's Chinese font, inside
    // the cell's insets and beside the sort mark, so a larger font widens
    // the column instead of cutting its caption.
    QG_Style& style = GetGridStyle();
    int wanted = ScreenTextWidth(kColumns[id].Caption, &style.ChineseFont) + kCellTextInsets +
                 (kColumns[id].Sortable ? kSortMarkWidth : 0);
    // The name column fits a five-character commodity name with its month in
    // the name font; the number columns their widest usual value.
    if (id == QG_COL_NAME)
        wanted = std::max(wanted, ScreenTextWidth(kWidestName, &style.ChineseFont) + kCellTextInsets);
    else if (const char* values = WidestValues(id))
        wanted = std::max(wanted, WidestValueWidth(values, &style.LatinFont) + kCellTextInsets);
    return std::max(wanted, width);
}

// The colour starts neutral, so any branch that does not set it, such as PlainCell, leaves the
// cell neutral.
CString FormatGridCell(const DC_Quote& quote, int id, COLORREF& colour, const DC_Contract& contract, int rowIndex)
{
    id = Normalised(id);
    const QG_Style& style = GetGridStyle();
    colour = style.NeutralColour;
    const int decimals = DecimalsOf(contract);
    if (IsKeyColumn(id)) {
        colour = style.KeyTextColour;
        return KeyCell(quote, id, contract, rowIndex);
    }
    if (id == QG_COL_CHANGE || id == QG_COL_CHANGE_RATIO)
        return ChangeCell(quote, id, decimals, colour);
    if (id == QG_COL_BID_ASK_RATIO)
        return BidAskRatio(quote, colour);
    bool handled = false;
    CString price = PriceCell(quote, id, decimals, colour, handled);
    if (handled) {
        // The previous close is neutral whatever colour Price chose.
        if (id == QG_COL_PRE_CLOSE)
            colour = style.NeutralColour;
        return price;
    }
    return PlainCell(quote, id, decimals, contract);
}

// Only the up colour is changed: a row with neither previous settlement nor previous close keeps
// its down and neutral colours.
COLORREF AdjustGridCellColour(const DC_Quote& quote, COLORREF colour)
{
    const QG_Style& style = GetGridStyle();
    if (quote.PreSettlement < 1e-5f && quote.PreClose < 1e-5f && colour == style.UpColour)
        return style.NeutralColour;
    return colour;
}

// Widths are measured with the fonts in place at the call, so the same defaults differ after a
// font change.
std::vector<QG_ColInfo> DefaultGridColumns()
{
    std::vector<QG_ColInfo> columns;
    for (int id = 0; id < kDefaultColumnCount; ++id) {
        QG_ColInfo column;
        column.Id = id;
        column.Width = GetDefaultColumnWidth(id);
        columns.push_back(column);
    }
    return columns;
}

// The file sits under the executable's folder, not the user's profile.
CString GridColumnFilePath()
{
    return GetModuleDir() + "\\config\\QuoteGrid.ini";
}

namespace {

// A missing key or empty value gives an empty array, which LoadGridColumns then rejects as too
// short.
CStringArray ReadList(const char* key)
{
    char buffer[kMaxListText] = {};
    GetPrivateProfileString(kSection, key, "", buffer, sizeof buffer, GridColumnFilePath());
    CStringArray pieces;
    if (buffer[0] != '\0')
        SplitString(buffer, pieces, '|', false);
    return pieces;
}

// Writes each value followed by '|' and trims the trailing one: ids 0, 1 and 5 give "0|1|5"; an
// empty list gives "".
CString JoinList(const std::vector<QG_ColInfo>& columns, bool widths)
{
    CString text;
    for (const QG_ColInfo& column : columns)
        text.AppendFormat("%d|", widths ? column.Width : column.Id);
    text.TrimRight('|');
    return text;
}

}  // namespace

// All or nothing: the columns change only after every entry has passed, so a bad width halfway
// leaves the earlier columns untouched. Ids go through atoi unchecked, so text that is not a
// number reads as column 0, and ids out of range are later shown as the empty column.
void LoadGridColumns(std::vector<QG_ColInfo>& columns)
{
    const CStringArray ids = ReadList("DataIdx");
    const CStringArray widths = ReadList("ColWidth");
    // The table needs its two fixed columns and every column a usable
    // width; a file that gives less leaves the default columns.
    if (ids.GetSize() != widths.GetSize() || ids.GetSize() < kFixedColumnCount)
        return;
    std::vector<QG_ColInfo> read;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        QG_ColInfo column;
        column.Id = std::atoi(ids[i]);
        column.Width = std::atoi(widths[i]);
        // Widths from 1 to 4000 pixels are accepted; a zero, negative or huge width rejects the
        // whole stored list.
        if (column.Width <= 0 || column.Width > kMaxColumnWidth)
            return;
        read.push_back(column);
    }
    columns = std::move(read);
}

void SaveGridColumns(const std::vector<QG_ColInfo>& columns)
{
    const CString path = GridColumnFilePath();
    // The config folder is created first so the profile writes have a folder to go to.
    CreateDirectoryPath(GetModuleDir() + "\\config");
    // Both lists are written from the same vector, so the stored id and width counts match as
    // LoadGridColumns requires.
    WritePrivateProfileString(kSection, "DataIdx", JoinList(columns, false), path);
    WritePrivateProfileString(kSection, "ColWidth", JoinList(columns, true), path);
}
