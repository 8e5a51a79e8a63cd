// The owner-drawn pop-up of the account page's advanced filter: four rows of
// choices (direction, opening or closing, breeds, closing result) and the
// buttons "重置" and "确定". Everything is drawn and hit-tested here.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "platform/ui/Dialog.h"

class CDlgGJFilter : public CDialog {
public:
    explicit CDlgGJFilter(CWnd* parent);

    int Direction = 0;
    int OpenClose = 0;
    int ClosingResult = 0;
    bool m_active = false;
    std::vector<CString> m_codes;                          // in: the previous codes; out: the chosen ones
    std::vector<std::pair<CString, CString>> m_breeds;     // (name, code); entry 0 "全部" once shown
    std::set<int> m_selected;                              // breed indexes from 1 on
    CPoint m_anchor;                                       // the pop-up's upper right corner on screen

    // The number of breed lines (0 without breeds).
    int BreedLines() const;
    // The hit rectangles, in client coordinates.
    CRect OptionRect(int row, int index) const;  // row 0 direction, 1 open/close, 2 closing result
    CRect BreedRect(int index) const;
    CRect ResetRect() const;
    CRect OkRect() const;
    // Acts on a click in client coordinates; false when it was outside.
    bool Click(CPoint point);

    BOOL OnInitDialog() override;
    // "确定": the chosen breed codes, then the pop-up ends with IDOK (also Enter).
    void OnOK() override;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;

private:
    int Width() const { return 320; }
    int Height() const { return BreedLines() * 30 + 160; }
    int ResultRowTop() const { return 80 + 30 * BreedLines(); }
    bool AllBreedsSelected() const;
    void SelectAllBreeds();
    void Draw(CDC* dc);
    void DrawEntry(CDC* dc, const CRect& rect, const char* text, bool chosen);

    CPoint m_hover{-1, -1};
    bool m_hasAllEntry = false;  // entry 0 "全部" was inserted
};
