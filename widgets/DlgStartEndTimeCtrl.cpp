/*
 * Runs the date pop-up as a captured, self-drawn dialog. OnInitDialog lays out the presets column,
 * the calendars and the time editors for a fixed client size, moves the window onto the anchor's
 * work area and starts a repaint timer. Every frame is drawn whole through a memory DC, reading
 * the cursor position so hover states follow timer ticks and mouse moves. Clicks go in turn to the
 * time editors, the presets, the OK button and the calendars, and a click outside closes with
 * IDCANCEL. OK joins each calendar's date with its editor's time of day into StartTime and
 * EndTime.
 */
#include "widgets/DlgStartEndTimeCtrl.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "widgets/LocalTimeParts.h"
#include "widgets/MyMessageBox.h"
#include "widgets/WidgetResources.h"

#include <algorithm>
#include <ctime>

namespace {
constexpr int kRepaintTimer = 1;
// Seconds in a day, used to step a preset back by whole days.
constexpr int kDay = 86400;

// Cursor position in this window's client coordinates, for handlers that are given no point.
CPoint CursorIn(const CWnd* wnd)
{
    CPoint p;
    GetCursorPos(&p);
    wnd->ScreenToClient(&p);
    return p;
}

// Takes the calendar date of the first time and the hour, minute and second of the second, in
// local time: 5 March 09:00 with a value at 17:30 on any day gives 5 March 17:30.
std::int64_t WithTimeOf(std::int64_t date, std::int64_t timeOfDay)
{
    const LocalTimeParts d = SplitLocalTime(date);
    const LocalTimeParts t = SplitLocalTime(timeOfDay);
    return MakeLocalTime(d.year, d.month, d.day, t.hour, t.minute, t.second);
}
}  // namespace

// The default clock is std::time, and the defaults are taken from it here in the constructor.
CDlgStartEndTimeCtrl::CDlgStartEndTimeCtrl(CWnd* parent)
    : CDialog(IDD_START_END_TIME, parent), m_clock([] { return static_cast<std::int64_t>(std::time(nullptr)); })
{
    EnsureWidgetResources();
    SetDefaults(m_clock());
}

void CDlgStartEndTimeCtrl::SetDefaults(std::int64_t now)
{
    const LocalTimeParts p = SplitLocalTime(now);
    // A day up to the 28th reaches back to the 1st of the previous month, and a later day starts
    // on the 1st of this month: 15 March gives 1 February, 30 March gives 1 March. In January,
    // month 0 rolls over in mktime to December of the previous year.
    StartTime = p.day <= 28 ? MakeLocalTime(p.year, p.month - 1, 1) : MakeLocalTime(p.year, p.month, 1);
    EndTime = now;
}

int CDlgStartEndTimeCtrl::CurrentYear() const
{
    return SplitLocalTime(m_clock()).year;
}

void CDlgStartEndTimeCtrl::LayoutParts(const CRect& client)
{
    // Presets take x 0..72 and the two calendars share the rest, split at (R + 74) / 2 with 4
    // pixels either side, leaving 30 pixels at the bottom for the OK row. For the 616-wide client
    // the split is at 345, so start runs 74..341 and end 349..616.
    const int R = client.right;
    const int B = client.bottom;
    m_presets.area = CRect(client.left, client.top, 72, B);
    m_startCalendar.area = CRect(74, client.top, (R + 74) / 2 - 4, B - 30);
    m_endCalendar.area = CRect((R + 74) / 2 + 4, client.top, R, B - 30);
    m_startEditor.Place(m_startCalendar.area.left);
    m_endEditor.Place(m_endCalendar.area.left);
    // Single-date mode drops the presets and the end calendar, and slides the start calendar and
    // its editor to x 0.
    if (SingleDate) {
        m_presets.area.SetRectEmpty();
        m_endCalendar.area.SetRectEmpty();
        m_startCalendar.area.MoveToX(0);
        m_startEditor.Place(0);
        m_endEditor.Hide();
    }
    if (!ShowTimeOfDay) {
        m_startEditor.Hide();
        m_endEditor.Hide();
    }
    m_presets.Layout();
    // Layout fills the rows, so clearing them has to come after it.
    if (SingleDate)
        m_presets.rows.clear();
}

BOOL CDlgStartEndTimeCtrl::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTimer(kRepaintTimer, 800);
    // The capture sends every click, inside or outside, to OnLButtonDown, which closes the picker
    // on one outside the client area.
    SetCapture();
    m_startEditor.owner = this;
    m_endEditor.owner = this;
    // Editors and calendars start from StartTime and EndTime; Accept writes the combined values
    // back.
    m_startEditor.value = StartTime;
    m_startCalendar.date = StartTime;
    m_endEditor.value = EndTime;
    m_endCalendar.date = EndTime;
    // The template (352 x 135 units) is laid out in its 9-point font, whose
    // dialog unit is 7/4 pixel wide and 15/8 pixel high.
    const CRect client(0, 0, 352 * 7 / 4, 135 * 15 / 8);
    LayoutParts(client);
    // A single-date picker is only as wide as its one calendar.
    const int width = SingleDate ? m_startCalendar.area.Width() : client.Width();
    const int height = client.Height();
    int left = Anchor.x;
    int top = OpenUpward ? Anchor.y - height : Anchor.y;
    // Wholly on the anchor's screen: a picker opened near an edge moves in.
    MONITORINFO monitor;
    // Clamps the window into the work area: with the work area ending at x 1920 and a width of
    // 616, an anchor at x 1500 gives left 1304. If the monitor info fails, the window stays at the
    // anchor.
    if (GetMonitorInfo(MonitorFromPoint(Anchor, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const CRect work(monitor.rcWork);
        left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width));
        top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height));
    }
    MoveWindow(left, top, width, height);
    AnimateWindow(m_hWnd, 200, AW_BLEND | AW_ACTIVATE);
    // Same timer id, so this replaces the 800 ms interval with 50 ms for hover and editor
    // repaints.
    SetTimer(kRepaintTimer, 50);
    // FALSE tells the framework that focus was handled, so it puts it on no control.
    return FALSE;
}

BOOL CDlgStartEndTimeCtrl::PreTranslateMessage(MSG* msg)
{
    // Every WM_CHAR is consumed here, so no character reaches the dialog's default key handling.
    if (msg->message == WM_CHAR) {
        OnDigit(static_cast<UINT>(msg->wParam));
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CDlgStartEndTimeCtrl::OnDigit(UINT ch)
{
    // Only digits and backspace (8) reach the editors, and both editors get each one; any other
    // character still repaints.
    if ((ch >= '0' && ch <= '9') || ch == 8) {
        m_startEditor.OnChar(ch);
        m_endEditor.OnChar(ch);
    }
    Invalidate(FALSE);
}

void CDlgStartEndTimeCtrl::ApplyPreset(int row)
{
    const std::int64_t now = m_clock();
    m_endCalendar.date = now;
    // A preset of n days ends now and starts n - 1 days earlier, so 7 covers today and the six
    // days before. Times of day come from the editors at Accept. row must be an index returned by
    // m_presets.Hit.
    m_startCalendar.date = now - static_cast<std::int64_t>(m_presets.entries[static_cast<size_t>(row)].days - 1) * kDay;
}

bool CDlgStartEndTimeCtrl::Accept()
{
    StartTime = WithTimeOf(m_startCalendar.date, m_startEditor.value);
    EndTime = WithTimeOf(m_endCalendar.date, m_endEditor.value);
    // Single-date mode skips the order check; otherwise an end before the start keeps the dialog
    // open.
    if (EndTime >= StartTime || SingleDate)
        return true;
    // The capture is released so the message box can take mouse input, then taken back so an
    // outside click still closes the picker.
    ReleaseCapture();
    MyMessageBox("结束日期不能小于开始日期", nullptr, 0);
    SetCapture();
    return false;
}

void CDlgStartEndTimeCtrl::OnOK()
{
    if (!Accept())
        return;
    KillTimer(kRepaintTimer);
    ReleaseCapture();
    EndDialog(IDOK);
}

BOOL CDlgStartEndTimeCtrl::OnEraseBkgnd(CDC* dc)
{
    // The erase draws the whole frame itself and returns TRUE, so no default fill shows between
    // paints.
    Quenvi::CMemDC mem(dc);
    Draw(mem);
    return TRUE;
}

void CDlgStartEndTimeCtrl::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(dc);
}

void CDlgStartEndTimeCtrl::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // The editors are drawn last, over the calendars, and share one tick count so both see the
    // same moment.
    dc->FillSolidRect(&client, m_clrBack);
    dc->SetBkMode(TRANSPARENT);
    const CPoint cursor = CursorIn(this);
    if (!SingleDate)
        DrawPresets(dc, cursor);
    const int year = CurrentYear();
    m_startCalendar.Paint(dc, cursor, year);
    if (!SingleDate)
        m_endCalendar.Paint(dc, cursor, year);
    DrawOk(dc, cursor);
    const unsigned tick = GetTickCount();
    m_startEditor.Paint(dc, cursor, tick);
    m_endEditor.Paint(dc, cursor, tick);
}

void CDlgStartEndTimeCtrl::DrawPresets(CDC* dc, CPoint cursor)
{
    dc->FillSolidRect(&m_presets.area, m_clrPanel);
    CFont* old = dc->SelectObject(GetAppFont(90, 500));
    dc->SetTextColor(m_clrPreset);
    m_presets.Layout();
    for (size_t i = 0; i < m_presets.rows.size(); ++i) {
        CRect row = m_presets.rows[i];
        // The hover band starts at x 0 and runs 6 pixels past the row, 30 high, in the dialog
        // background colour.
        if (row.PtInRect(cursor))
            dc->FillSolidRect(0, row.top, row.Width() + 6, 30, m_clrBack);
        dc->DrawText(m_presets.entries[i].label, &row, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SelectObject(old);
}

void CDlgStartEndTimeCtrl::DrawOk(CDC* dc, CPoint cursor)
{
    // The OK rectangle is recomputed from the client area on each draw: 54 by 22 pixels, inset 6
    // from the right and 4 from the bottom, inside the 30-pixel strip below the calendars.
    PlaceOk();
    const bool hover = m_rcOk.PtInRect(cursor) != FALSE;
    // Hover changes only the border colour; the fill stays the background colour.
    DrawRoundRectAA(dc, m_rcOk.left, m_rcOk.top, m_rcOk.Width(), m_rcOk.Height(), 4,
                    hover ? RGB(200, 200, 0) : RGB(20, 57, 88), 1, m_clrBack, TRUE, 255);
    CFont* old = dc->SelectObject(GetCachedFont(90, 500));
    dc->SetTextColor(RGB(200, 200, 0));
    CRect r = m_rcOk;
    dc->DrawText("确定", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
}

void CDlgStartEndTimeCtrl::PlaceOk()
{
    CRect client;
    GetClientRect(&client);
    m_rcOk = CRect(client.right - 60, client.bottom - 26, client.right - 6, client.bottom - 4);
}

void CDlgStartEndTimeCtrl::OnTimer(UINT_PTR id)
{
    if (id == kRepaintTimer)
        Invalidate(FALSE);
}

void CDlgStartEndTimeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    // Repaints on every move so hover highlights follow the cursor.
    Invalidate(FALSE);
    CDialog::OnMouseMove(flags, point);
}

BOOL CDlgStartEndTimeCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    const CPoint cursor = CursorIn(this);
    const bool field = m_startEditor.HitField(cursor) >= 0 || m_endEditor.HitField(cursor) >= 0;
    // An I-beam shows over an editor field. Returning TRUE keeps the default handler from
    // resetting the cursor.
    SetCursor(LoadCursor(nullptr, field ? IDC_IBEAM : IDC_ARROW));
    return TRUE;
}

void CDlgStartEndTimeCtrl::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // With the capture held, a point outside the client area is a click elsewhere on screen, and
    // it dismisses the picker.
    if (!client.PtInRect(point)) {
        KillTimer(kRepaintTimer);
        ReleaseCapture();
        EndDialog(IDCANCEL);
        return;
    }
    Invalidate(FALSE);
    // PlaceOk runs first so the hit test uses a current rectangle even before any paint.
    PlaceOk();
    // An editor that takes the click clears the other editor's selection, since OnDigit feeds keys
    // to both; the click then goes no further.
    TimeOfDayEditor* editors[2] = {&m_startEditor, &m_endEditor};
    for (int i = 0; i < 2; ++i) {
        if (editors[i]->IsShown() && editors[i]->OnClick(point)) {
            editors[1 - i]->ClearSelection();
            return;
        }
    }
    // Presets are tested only outside single-date mode.
    const int preset = SingleDate ? -1 : m_presets.Hit(point);
    if (preset >= 0) {
        ApplyPreset(preset);
        return;
    }
    if (m_rcOk.PtInRect(point)) {
        OnOK();
        return;
    }
    // Both calendars receive any remaining click, the end one only in range mode.
    m_startCalendar.OnClick(point);
    if (!SingleDate)
        m_endCalendar.OnClick(point);
}
