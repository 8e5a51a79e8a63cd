// The quote table's column file ("\config\QuoteGrid.ini") in any state: the
// stored list is read and every column of it is captioned, sized and
// formatted as the table paints it.
#include <cstdint>

#include "common/Paths.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/UiApp.h"
#include "quotes/QuoteGridColumns.h"
#include "tests/fuzz/FuzzInput.h"

// The table's style keeps its fonts until the process ends.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

// Column widths are measured with the table's font: a headless application.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UiInitialize(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzinput::ProgramDir();
    fuzzinput::WriteFile(NativePath(GridColumnFilePath().GetString()), data, size);
    std::vector<QG_ColInfo> columns = DefaultGridColumns();
    LoadGridColumns(columns);
    if (columns.empty())
        __builtin_trap();
    DC_Exchange exchange;
    DC_Breed breed;
    breed.Exchange = &exchange;
    DC_Contract contract;
    contract.Breed = &breed;
    DC_Quote quote;
    quote.LastPrice = 3800;
    quote.PreSettlement = 3790;
    for (const QG_ColInfo& column : columns) {
        GetColumnCaption(column.Id);
        GetDefaultColumnWidth(column.Id);
        IsSortableColumn(column.Id);
        COLORREF colour = 0;
        FormatGridCell(quote, column.Id, colour, contract, 0);
    }
    SaveGridColumns(columns);
    std::vector<QG_ColInfo> again;
    LoadGridColumns(again);
    // A list longer than the reader's line comes back as none.
    if (again.size() != columns.size() && columns.size() < 50)
        __builtin_trap();
    return 0;
}
