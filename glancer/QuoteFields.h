// The panel's field vocabulary over one quote: ids 0 to 47, their typed
// values, texts and colours, and the small number formats of the layouts.
#pragma once

#include "include/DC_Records.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <cstdint>

// Kinds of a field value.
enum FieldKind {
    FK_NONE = -1,
    FK_TEXT = 0,
    FK_DIGIT = 4,   // a digit character
    FK_INT = 5,
    FK_INT_ALT = 6,
    FK_UINT = 7,
    FK_INT64 = 8,
    FK_DOUBLE = 9,
};

struct FieldValue {
    int Kind = FK_NONE;
    std::int64_t Integer = 0;  // kinds 4 to 8
    double Real = 0;           // kind 9
    CString Text;              // kind 0
};

// Order imbalance over the five levels of each side.
struct OrderImbalance {
    std::int64_t Difference = 0;  // bid sum - ask sum
    double Percentage = 0;        // clipped to -10000..10000
};

FieldValue GetFieldValue(int id, const DC_Quote& quote);
double FieldValueToDouble(const FieldValue& value);
OrderImbalance ComputeOrderImbalance(const DC_Quote& quote);
// The text of a field with the contract's price decimals.
CString FormatField(int id, const DC_Quote& quote, int decimals);
// The colour of a field from the process-wide style.
COLORREF FieldColour(int id, const DC_Quote& quote);
// The value cells of the stock table, rows 0 to 9.
struct StockFieldText {
    CString Text;
    COLORREF Colour = 0;
};
StockFieldText FormatStockField(int row, const DC_Quote& quote);
// A price with the contract's decimals ("%.*f").
CString FormatTickPrice(double price, int decimals);
// Bid-volume sum over ask-volume sum of the five levels, 100 without asks.
double BidAskVolumeRatio(const DC_Quote& quote);
