// The note a chart control shows over its chart while the chart's history
// could not be loaded (the control asks again on its own), while it shows
// its history without today's data (the centre asks again on its own), or
// while the history service refuses because the login lapsed; the note goes
// once the bars have come.
#pragma once

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Wnd.h"

class CChartLoadNote : public CWnd {
public:
    static constexpr const char* kText = "历史数据加载失败，稍后自动重试";
    static constexpr const char* kDayMissingText = "当日数据加载失败，稍后自动重试";
    // The history service refused: no retry helps until the user logs in again.
    static constexpr const char* kLoginLapsedText = "登录已失效，请重新登录";
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 32;

    // Shows the note in the middle of the chart window, as a child of it so
    // that it lies above what the chart draws. The chart window is made anew
    // with every change of contract or period: the note moves into the
    // current one.
    void ShowIn(CWnd* chartWindow, const char* text = kText);
    void Hide();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
    CFont m_font;
};
