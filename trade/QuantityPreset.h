// One of the quantity presets under the entry frame: a share of what the
// available money can open.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/UiApi.h"

struct QuantityPreset {
    RECT rect{};
    double fraction = 0;
    CString caption;
};
