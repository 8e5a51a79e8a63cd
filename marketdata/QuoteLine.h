// The quote server's text lines: cutting an inflated batch into lines of
// fields, and reading the 40 fields of one line over a quote record.
#pragma once

#include <vector>

#include "include/DC_Records.h"
#include "platform/base/MappedMemory.h"

constexpr int kQuoteFieldCount = 40;

// One line of a batch: pointers into the batch text, which the split has cut
// in place. Count is the line's number of fields as written (separators plus
// one, 0 for a line without separator); only the first 40 are kept, so a line
// whose count is not 40 is not a quote line.
struct QuoteLineRec {
    char* Fields[kQuoteFieldCount];
    int Count;
};

// Cuts text in place: every '\n' and separator becomes a NUL. The separator
// is ',' when one occurs before the first line feed, otherwise '|'. Fills the
// front of lines and returns the number of lines; a final line feed does not
// start another line. The vector only grows (in steps of 3000 records) and is
// meant to be reused batch after batch: records past the returned count are
// left over from earlier batches. Made for the heap's vectors and for those
// on pages of their own (a day's batch).
template <class Allocator>
int SplitQuoteLines(char* text, std::vector<QuoteLineRec, Allocator>& lines);

// The same cutting a few lines at a time, so that a large batch can be read
// group by group while each group is still in the nearest cache. The lines
// come in the order, and with the fields, that SplitQuoteLines gives.
class CQuoteLineCutter {
public:
    // text is NUL-terminated; null counts as empty.
    explicit CQuoteLineCutter(char* text);
    // Cuts up to max further lines into lines[0..]; the number cut, 0 once
    // the text is used up.
    int Next(QuoteLineRec* lines, int max);
    bool Done() const { return m_at >= m_end; }

private:
    char* m_at = nullptr;
    char* m_end = nullptr;
    char m_separator = '|';
};

// Reads the 40 fields over quote. An empty field keeps the record's value;
// fields 1 to 3 (exchange, series code, month) are not stored. Numbers that
// do not read as decimal numbers count as 0.
void ReadQuoteFields(char* const* fields, DC_Quote& quote);
