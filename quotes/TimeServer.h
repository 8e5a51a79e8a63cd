// A stand-alone chart clock: the market-data centre's server time.
#pragma once

#include "include/IChartBrowser.h"

class CTimeServer : public IChartTimeServer {
public:
    std::int64_t Now() override;
    void Reserved1(int) override {}
    void Reserved2(int) override {}

    // The program's one instance.
    static CTimeServer& Instance();
};
