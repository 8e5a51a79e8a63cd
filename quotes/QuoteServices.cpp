/*
 * Installs the quote tables' settings tie, then the custom-period dialog.
 */
#include "quotes/QuoteServices.h"

#include "quotes/DlgCustomPeriod.h"
#include "quotes/GridSettingsRelay.h"

void InstallQuoteServices()
{
    InstallGridSettings();
    CDlgCustomPeriod::Install();
}
