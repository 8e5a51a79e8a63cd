#include "shell/QuotePageLinks.h"

QuotePageLinks& GetQuotePageLinks()
{
    static QuotePageLinks links;
    return links;
}
