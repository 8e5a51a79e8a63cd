// CKQGlancerApp: the library's application object, built when the library
// loads and destroyed when it unloads. It holds no state of its own.
#pragma once

#include "platform/base/WinTypes.h"

class CKQGlancerApp {
public:
    CKQGlancerApp();
    BOOL InitInstance();
};
