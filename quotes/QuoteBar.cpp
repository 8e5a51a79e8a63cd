#include "quotes/QuoteBar.h"

#include <utility>

#include "quotes/CustomQuoteBar.h"

namespace {

QuoteBarStandIn::Maker& StandIn()
{
    static QuoteBarStandIn::Maker maker;
    return maker;
}

}  // namespace

std::unique_ptr<IQuoteBar> MakeQuoteBar()
{
    return StandIn() ? StandIn()() : CustomQuoteBar::Make();
}

QuoteBarStandIn::QuoteBarStandIn(Maker maker) : m_replaced(std::exchange(StandIn(), std::move(maker))) {}

QuoteBarStandIn::~QuoteBarStandIn()
{
    StandIn() = std::move(m_replaced);
}
