// The library's application object: built when the library loads, it does
// nothing but report a successful start.
#pragma once

#include "platform/base/WinTypes.h"

class CTradeApp {
public:
    BOOL InitInstance();
};
