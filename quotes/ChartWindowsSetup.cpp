/*
 * Installs the custom-period dialog and, when a QuotePageLinks service exists, gives it the hook
 * that repositions the empty-quote buttons.
 */
#include "quotes/ChartWindowsSetup.h"

#include "include/InstalledService.h"
#include "include/QuotePageLinks.h"
#include "quotes/DlgCustomPeriod.h"
#include "quotes/DlgEmptyQuoteBtn.h"

void InstallChartWindows()
{
    CDlgCustomPeriod::Install();
    if (QuotePageLinks* links = InstalledService<QuotePageLinks>::Get())
        links->RepositionEmptyQuoteButtons = &CDlgEmptyQuoteBtn::RepositionAll;
}
