// The library's two entry points.
#include "chart/ChartResources.h"
#include "chart/QutoChartBrowser.h"
#include "include/Export.h"

#include <new>

// The chart resources are registered before construction; nothrow new gives null instead of
// throwing when allocation fails.
extern "C" WQ_EXPORT IChartBrowser* DLL_CreateChart()
{
    RegisterChartResources();
    return new (std::nothrow) CQutoChartBrowser;
}

// Null is ignored; Destroy runs before delete.
extern "C" WQ_EXPORT void DLL_DeleteChart(IChartBrowser* chart)
{
    if (!chart)
        return;
    auto* browser = static_cast<CQutoChartBrowser*>(chart);
    browser->Destroy();
    delete browser;
}
