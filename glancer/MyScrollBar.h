// The tick list's scroll model: where a bar would sit and how many rows fit
// in one view. The list always shows its newest rows, so nothing scrolls.
#pragma once

#include "platform/base/Geometry.h"

class CMyScrollBar {
public:
    void SetRect(const CRect& rect) { m_rect = rect; }
    const CRect& GetRect() const { return m_rect; }
    void SetPage(int rows) { m_page = rows < 0 ? 0 : rows; }
    int GetPage() const { return m_page; }

private:
    CRect m_rect;
    int m_page = 0;
};
