// The host of the simulated trading panel: docked at the bottom of the quote
// page with a 4-pixel bar to drag its height, or floating as its own window;
// the panel switches between the two with message 7123. The host resets the
// panel's account when market replay starts or stops and remembers the
// docked/floating choice in "\user\setting.ini".
#pragma once

#include "include/BackPlayNotify.h"
#include "include/ITradePanel.h"
#include "include/ITradePanelHost.h"
#include "platform/ui/Dialog.h"

class CChildView;

class CDlgTradePanelContainer : public CDialog, public BackPlayNotify {
public:
    // The library's entry points; tests may wrap them.
    using CreateFn = ITradePanel* (*)();
    using DeleteFn = void (*)(ITradePanel*);

    CDlgTradePanelContainer();
    ~CDlgTradePanelContainer() override;

    BOOL CreateHost(CWnd* parent);
    // Hands a contract key to the panel when there is one.
    void SetContract(CString key);
    // The docked height the main view gives the host (0 while collapsed).
    int GetPanelHeight() const { return m_bCollapsed ? 0 : m_nPanelHeight; }
    bool IsFloating() const { return m_bFloating; }
    bool IsCollapsed() const { return m_bCollapsed; }
    ITradePanel* GetPanel() const { return m_pPanel; }
    static CString SettingPath();

    void OnReplayStateChanged(bool replaying) override;
    void OnReplayStopped() override;

    bool m_bCollapsed = true;
    bool m_bFloating = true;
    bool m_bResizing = false;
    CChildView* m_pOwnerView = nullptr;
    int m_nPanelHeight = 0;
    CreateFn m_pfnCreate = &CreateTradePanel;
    DeleteFn m_pfnDelete = &DeleteTradePanel;

    // The panel fills the client area, 4 pixels lower while docked.
    void PlacePanel();

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void RelayoutOwner();
    ITradePanel* m_pPanel = nullptr;
};

// The one host while it exists, else null.
extern CDlgTradePanelContainer* TradePanelHost;
// The host as the quote views reach it (installed at start): hands a
// contract to TradePanelHost while it exists.
ITradePanelHost* GetTradePanelHostService();
