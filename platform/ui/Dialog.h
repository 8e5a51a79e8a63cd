// CDialog: a window built from a dialog template, run modally (DoModal, with
// its own message loop ended by EndDialog) or created modeless.
#pragma once

#include "platform/ui/Resources.h"
#include "platform/ui/Wnd.h"

class QEventLoop;

constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CENTER = 0x0800;

class WQUI_API CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Returns the code given to EndDialog, or -1 when the template is missing.
    virtual INT_PTR DoModal();
    // The dialog whose modal loop runs innermost now, or null.
    static CDialog* InnermostModal();
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL CreateFromTemplate(CWnd* parent);

private:
    int m_nModalResult = -1;
    bool m_ended = false;
    QEventLoop* m_loop = nullptr;
};

// Creates the window object of one template control (an object that the
// window deletes when it is destroyed); used by dialogs.
WQUI_API CWnd* CreateTemplateControl(const DialogItemTemplate& item, CWnd* parent);
