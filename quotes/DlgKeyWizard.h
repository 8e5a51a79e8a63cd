// The key wizard: a small window at the bottom-right corner of the main
// window that collects the text typed in the quote page and lists the
// matching contracts, indicators, periods and commands; Enter or a double
// click hands the chosen entry to the quote page.
#pragma once

#include <memory>

#include "include/BackPlayNotify.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "quotes/KeyWizardEntries.h"
#include "widgets/ColorListBox.h"

constexpr UINT IDD_KEY_WIZARD = 323;
constexpr UINT IDC_KEY_WIZARD_EDIT = 1000;
constexpr UINT IDC_KEY_WIZARD_LIST = 1005;

class CDlgKeyWizard : public CDialog, public BackPlayNotify {
public:
    explicit CDlgKeyWizard(CWnd* parent = nullptr);
    ~CDlgKeyWizard() override;

    void BuildItems();
    // The wizard's key and mouse filter; true when the message was used up.
    bool FilterMessage(MSG* msg);
    void Pick();
    void FindContracts(std::vector<DC_Contract>& out, const CString& text) const;
    // Lists the entries that match the edit box's text.
    void UpdateList();
    void HideWizard();

    void OnReplayStateChanged(bool) override { BuildItems(); }

    CEdit Edit;
    CColorListBox List;
    KeyWizardEntries Entries;
    // The quote page that last routed a key here; it gets the picks.
    CWnd* Page = nullptr;
    CRect CloseRect;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override { HideWizard(); }

private:
    void PlaceAndShow();
    bool IsOwnControl(HWND wnd) const;
    void InsertChar(BYTE ch);
    // Moves the list's selection by step rows, staying inside the list.
    void MoveSelection(int step);
    bool m_listening = false;
    BYTE m_leadByte = 0;
    // Sees every mouse press of the program, so a click anywhere else hides
    // the wizard.
    int m_clickFilter = 0;
};

// The one wizard of the program, null until it exists.
extern CDlgKeyWizard* KeyWizardInstance;
