// What the quote windows put in place for the floors below them: the quote
// tables' tie to the program's settings (read when there are settings) and
// the period list's custom-period dialog. The program calls it at start,
// after its own services are installed (InstallProgramServices); a test
// program of the quote windows calls it with its stand-ins for the services
// of the floors above (tests/common/QuoteServicesInstalled.cpp).
#pragma once

void InstallQuoteServices();
