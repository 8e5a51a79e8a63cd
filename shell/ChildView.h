// The main view that fills the main frame: it hosts the caption bar (given
// no room) and the status bar at the bottom; the pages of the program go in
// the area above the status bar.
#pragma once

#include "platform/base/CArchive.h"
#include "platform/ui/Wnd.h"
#include "shell/CaptionBar.h"
#include "shell/WqStateBar.h"

class CChildView : public CWnd {
public:
    explicit CChildView(ITickvault* centre = nullptr);
    ~CChildView() override;

    CCaptionBar m_captionBar;
    CWqStateBar m_stateBar;

    void RecalcLayout();
    void LoadDefaultLayout();
    // The view's block of the frame layout file.
    void Serialize(CArchive& ar);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
};

// The one main view while it exists, else null.
extern CChildView* MainViewInstance;
