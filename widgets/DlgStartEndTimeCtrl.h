// The date pop-up: two month calendars, range presets and two time-of-day
// editors (or one calendar in single-date mode). It opens at a screen point,
// holds the capture and closes on a click outside it.
#pragma once

#include "platform/ui/Dialog.h"
#include "widgets/CalendarPanel.h"
#include "widgets/DateRangePresets.h"
#include "widgets/TimeOfDayEditor.h"

#include <cstdint>
#include <functional>

class CDlgStartEndTimeCtrl : public CDialog {
public:
    explicit CDlgStartEndTimeCtrl(CWnd* parent = nullptr);

    std::int64_t StartTime = 0;
    std::int64_t EndTime = 0;
    int SingleDate = 0;
    int OpenUpward = 0;
    bool ShowTimeOfDay = true;
    CPoint Anchor;

    // The wall clock; tests set their own.
    std::function<std::int64_t()> m_clock;
    // StartTime and EndTime as a new picker sets them for that moment.
    void SetDefaults(std::int64_t now);

    COLORREF m_clrBack = RGB(37, 44, 63);
    COLORREF m_clrPanel = RGB(45, 57, 83);
    COLORREF m_clrPreset = RGB(166, 178, 179);
    TimeOfDayEditor m_startEditor;
    TimeOfDayEditor m_endEditor;
    DateRangePresets m_presets;
    CalendarPanel m_startCalendar;
    CalendarPanel m_endCalendar;
    CRect m_rcOk;

    // Areas of every part for the template's client rectangle.
    void LayoutParts(const CRect& client);
    void ApplyPreset(int row);
    // OK: true when the dialog may close.
    bool Accept();
    void OnDigit(UINT ch);

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

private:
    void Draw(CDC* dc);
    void DrawPresets(CDC* dc, CPoint cursor);
    void DrawOk(CDC* dc, CPoint cursor);
    void PlaceOk();
    int CurrentYear() const;
};
