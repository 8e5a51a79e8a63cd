// The program's own modal message box in its dark colours, and its entry
// function. Types follow the system's message-box types: 0 "确定", 1 "确定"
// and "取消", 3 "是", "否" and "取消", 4 "是" and "否"; others show no button.
#pragma once

#include "platform/ui/Dialog.h"

#include <vector>

class CMyMessageBox : public CDialog {
public:
    explicit CMyMessageBox(CWnd* parent = nullptr);

    CString m_strCaption;
    CString m_strText;
    int m_nType = 0;
    int m_nResult = IDCANCEL;

    struct ButtonInfo {
        int id;
        CString text;
        CRect rect;
    };
    std::vector<ButtonInfo> m_buttons;
    CRect m_rcClose;

    // The buttons of a type, in order (rectangles not yet placed).
    static std::vector<ButtonInfo> ButtonsOf(int type);

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    void Draw(CDC* dc);
};

// Runs the box; returns the id of the clicked button (1 "确定", 2 "取消",
// 6 "是", 7 "否"), the first button's id for Enter, and 2 for Escape or the
// close box. A null caption shows the application's title.
int MyMessageBox(const char* text, const char* caption, int type);
