// The drop-down list of one menu-bar entry: the entry's commands in the
// program's dark colours; moving along the menu bar switches the entry.
#pragma once

#include "platform/ui/Dialog.h"

#include <vector>

class CMenuBar;

class CMenuBarList : public CDialog {
public:
    CMenuBarList(CMenuBar* bar, int index);

    CMenuBar* m_pMenuBar = nullptr;
    int m_nIndex = 0;
    struct Row {
        UINT id;
        CRect rect;
    };
    std::vector<Row> m_rows;

    // Height of the list for an entry: 16 plus 30 a command and 16 a separator.
    static int ListHeight(int index);
    // Places the list under the entry's item of the menu bar.
    void PlaceUnder(int index);
    // What a click on a command does; then the list ends.
    void PickCommand(UINT id);

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    void SwitchTo(int index);
};
