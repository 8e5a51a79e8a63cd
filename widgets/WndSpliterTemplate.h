// The two-tab layout chooser of the workspace tab bar: grid templates on the
// first tab, the layouts saved by name (with rename and delete) on the second.
#pragma once

#include "platform/ui/Dialog.h"

#include <utility>
#include <vector>

class CWndSpliterTemplate : public CDialog {
public:
    explicit CWndSpliterTemplate(CWnd* parent = nullptr);

    int m_nX = 0;
    int m_nY = 0;
    int m_nTab = 0;        // 0 templates, 1 saved layouts
    int m_nSelected = -1;
    int m_nFirstRow = 0;   // the first row of items shown
    int m_nRows = 0;
    int m_nCols = 0;
    CString m_strName;
    int m_nResult = -1;    // 1 template chosen, 3 saved layout chosen
    std::vector<CString> m_names;
    std::vector<std::pair<int, int>> m_templates;
    std::vector<CRect> m_itemRects;
    CRect m_rcTabs[2];
    CRect m_rcLoad;
    CRect m_rcRename;

    void LoadSavedNames();
    // Item, tab and button rectangles for the client rectangle.
    void LayoutItems(const CRect& client);
    CRect DeleteBox(int item) const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

private:
    void Draw(CDC* dc);
    void DrawItems(CDC* dc, CPoint cursor);
    void DrawButton(CDC* dc, const CRect& rc, const char* text, bool hover, bool filled);
    int ItemCount() const;
    int MaxFirstRow() const;
    int HitItem(CPoint point) const;
    void DeleteItem(int item);
    void Load();
    void Rename();
    void ApplyRename(const CString& oldName, CString name);
    void Close(int result);
};
