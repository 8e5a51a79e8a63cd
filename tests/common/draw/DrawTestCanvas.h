// A white memory bitmap to draw the helpers on and read pixels back.
#pragma once

#include "platform/ui/Dc.h"

struct DrawCanvas {
    CDC dc;
    CBitmap bitmap;
    explicit DrawCanvas(int w = 40, int h = 40, COLORREF background = RGB(255, 255, 255))
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, background);
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};
