#include "quotes/ChartWindowsSetup.h"

#include "quotes/DlgCustomPeriod.h"
#include "quotes/DlgEmptyQuoteBtn.h"
#include "shell/QuotePageLinks.h"

void InstallChartWindows()
{
    CDlgCustomPeriod::Install();
    GetQuotePageLinks().RepositionEmptyQuoteButtons = &CDlgEmptyQuoteBtn::RepositionAll;
}
