// A thin toolbar of picture buttons, each with a "hot" picture under the
// cursor, a tip and a command id posted to the parent. The button 3013 is the
// period chooser: a pop-up list of the user's extra periods and "设置".
#pragma once

#include "platform/ui/Wnd.h"
#include "widgets/PeriodListIni.h"

#include <vector>

constexpr int ID_PERIOD_CHOOSER = 3013;

class CPngBtnToolbar : public CWnd {
public:
    struct Button {
        CString picture;
        int id = 0;
        CRect rect;
        CString tip;
    };

    CPngBtnToolbar();
    ~CPngBtnToolbar() override;

    void AddButton(int id, const char* tip, const char* picture);
    // The picture shown under the cursor: the file of the same name in the
    // subfolder "hot" of the picture's folder.
    static CString HotPicturePath(const CString& picture);

    std::vector<Button> m_buttons;
    bool m_bPressed = false;
    std::vector<PeriodPair> m_periods;
    int m_nPeriodType = 0;
    int m_nPeriodCount = 0;
    COLORREF m_clrBk = RGB(3, 5, 33);

    // Hit rectangles of the buttons.
    void LayoutButtons();
    int HitButton(CPoint point) const;
    // The chooser's list (once), the pop-up and what follows from the pick.
    void ChoosePeriod(const Button& button);

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    void DrawButton(CDC* dc, const Button& button, bool hover, int middle);
};
