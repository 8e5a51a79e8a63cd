// The indicator panes a new K-line chart starts with. The chart control
// rewrites the list when the user changes a chart's indicators; the program
// keeps it (its main view stores it with the frame layout) and installs it
// (InstalledService<IDefaultIndicatorList>) at start. Required by every
// K-line chart: a chart made without it ends the process, naming it.
#pragma once

#include "platform/base/CString.h"

#include <utility>
#include <vector>

using IndicatorEntry = std::pair<int, CString>;   // indicator id, name

class IDefaultIndicatorList {
public:
    static constexpr const char* kServiceName = "IDefaultIndicatorList";
    // The program's DefaultIndicatorList, in pane order.
    virtual std::vector<IndicatorEntry>& GetDefaultIndicatorList() = 0;

protected:
    ~IDefaultIndicatorList() = default;
};
