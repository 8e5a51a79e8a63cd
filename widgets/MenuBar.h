// The program's menu as a text toolbar: one item per top-level entry of menu
// resource 128 (IDR_MAINFRAME, which the program registers before it loads
// the items); a click opens the entry's commands in a CMenuBarList.
#pragma once

#include "widgets/CustomToolbar.h"

// A parent window of a menu bar that takes the presses the bar leaves to it
// (the ends of the items); under any other parent they are dropped.
class IMenuBarHost {
public:
    virtual void OnMenuBarPress(CPoint screenPoint) = 0;

protected:
    ~IMenuBarHost() = default;
};

class CMenuBar : public CCustomToolbar {
public:
    void LoadMenuItems();
    // The screen rectangle of an item, as last laid out.
    CRect ItemScreenRect(int index);
    // Index of the item under a screen point, -1 for none.
    int ItemAtScreen(CPoint screenPoint);
    // The entry's command count of 30-pixel rows and separators.
    static void CountRows(int index, int* commands, int* separators);
    // Runs the list for an item modally; the tests replace it.
    virtual void OpenList(int index);

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
};
