// The back and refresh bar above tabbed web pages.
#pragma once

#include "widgets/PngBtnToolbar.h"

constexpr int ID_PAGELENS_BACK = 1001;
constexpr int ID_PAGELENS_REFRESH = 1002;

class CPagelensToolbar : public CPngBtnToolbar {
public:
    CPagelensToolbar();
};
