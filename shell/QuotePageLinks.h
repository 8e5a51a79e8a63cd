// The program's one table of what the quote page needs of the quote windows
// (include/QuotePageLinks.h); installed for the quote windows at start.
#pragma once

#include "include/QuotePageLinks.h"

QuotePageLinks& GetQuotePageLinks();
