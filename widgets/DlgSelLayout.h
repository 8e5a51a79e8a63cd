// The compact grid-template picker that a tab bar's layout button opens.
#pragma once

#include "platform/ui/Dialog.h"

#include <utility>
#include <vector>

class CDlgSelLayout : public CDialog {
public:
    explicit CDlgSelLayout(CWnd* parent = nullptr);

    int m_nX = 0;
    int m_nY = 0;
    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<std::pair<int, int>> m_templates;
    std::vector<CRect> m_rowRects;

    // The rows of the templates inside the client rectangle.
    void LayoutRows(const CRect& client);

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    void Close(int result);
};
