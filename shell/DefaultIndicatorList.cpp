/*
 * Keeps the global default indicator list, initially MA, VOL and MACD, and serves it through one
 * static service that returns a reference, so edits made through it change the global itself.
 */
#include "shell/DefaultIndicatorList.h"

std::vector<IndicatorEntry> DefaultIndicatorList{{0, "MA"}, {1, "VOL"}, {2, "MACD"}};

void ResetDefaultIndicatorList()
{
    DefaultIndicatorList = {{0, "MA"}, {1, "VOL"}, {2, "MACD"}};
}

namespace {

class DefaultIndicatorListService : public IDefaultIndicatorList {
public:
    std::vector<IndicatorEntry>& GetDefaultIndicatorList() override { return DefaultIndicatorList; }
};

}  // namespace

IDefaultIndicatorList* GetDefaultIndicatorListService()
{
    static DefaultIndicatorListService service;
    return &service;
}
