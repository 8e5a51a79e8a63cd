#include "shell/DefaultIndicatorList.h"

std::vector<IndicatorEntry> DefaultIndicatorList{{0, "MA"}, {1, "VOL"}, {2, "MACD"}};

void ResetDefaultIndicatorList()
{
    DefaultIndicatorList = {{0, "MA"}, {1, "VOL"}, {2, "MACD"}};
}
