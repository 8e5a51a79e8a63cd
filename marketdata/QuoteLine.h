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

// One line of a pushed batch as it lies in the batch text, not cut into
// fields: Begin is its first field, Key its second, Rest its fifth, and End
// the line feed (or the text's end) after its last. Its fields are split by
// Separator, except that fields 1 to 3 (the key: exchange, series code,
// month) are each ended by a NUL, as in a cut line. Only quote lines (40
// fields) come this way.
struct QuoteLineText {
    char* Begin = nullptr;
    char* Key = nullptr;
    char* Rest = nullptr;
    char* End = nullptr;
    char Separator = '|';
};

// Finds the lines of a batch and the key of each, without cutting the other
// fields: the same lines, in the same order, that CQuoteLineCutter cuts.
class CQuoteLineScanner {
public:
    // text is NUL-terminated; null counts as empty.
    explicit CQuoteLineScanner(char* text);
    // Finds up to max further lines; the number found, 0 once the text is
    // used up. A line that is not a quote line (its field count as cut is not
    // 40) has a null Key and Rest; its text is left as it was.
    int Next(QuoteLineText* lines, int max);

private:
    char* m_at = nullptr;
    char* m_end = nullptr;
    char m_separator = '|';
};

// Cuts a scanned quote line in place into its 40 fields, as the cutter
// would have cut it.
void CutQuoteLine(const QuoteLineText& line, QuoteLineRec& out);

// Reads a scanned quote line over quote, giving exactly what ReadQuoteFields
// gives for the same line once cut. The text is not changed.
void ReadQuoteLine(const QuoteLineText& line, DC_Quote& quote);

// Reads the 40 fields over quote. An empty field keeps the record's value;
// fields 1 to 3 (exchange, series code, month) are not stored. Numbers that
// do not read as decimal numbers count as 0.
void ReadQuoteFields(char* const* fields, DC_Quote& quote);
