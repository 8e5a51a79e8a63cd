#include "quotes/QuoteBar.h"

namespace {

QuoteBarMaker& Maker()
{
    static QuoteBarMaker maker;
    return maker;
}

}  // namespace

void SetQuoteBarMaker(QuoteBarMaker maker)
{
    Maker() = std::move(maker);
}

std::unique_ptr<IQuoteBar> MakeQuoteBar()
{
    return Maker() ? Maker()() : nullptr;
}
