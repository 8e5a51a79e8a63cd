// The pop-up that shows the market-data centre's buffering progress over the
// main window while a market replay loads its history; it hides itself once
// the centre stops buffering.
#pragma once

#include "platform/ui/Dialog.h"

class CDlgBackPlayBuffing : public CDialog {
public:
    CDlgBackPlayBuffing();

    // The text shown for a loading position of 0 to 100.
    static CString ProgressText(int position);
    // 400 x 200 pixels centred on the application's main window.
    void PlaceOverMainWindow();
    int Position() const { return m_position; }
    // Polls the centre every 50 ms until it stops buffering.
    void StartPolling();

    void OnCancel() override;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;

private:
    static constexpr UINT_PTR kPollTimer = 1;
    int m_position = 0;
};

// Shows the one pop-up of the process, creating its window on first use.
void ShowBuffingDialog();
// The pop-up, constructed on first use.
CDlgBackPlayBuffing& BuffingDialog();
