/*
 * Backs the date and time picker with a QDateTimeEdit. The style chooses between a time-only and a
 * date format and decides whether a calendar pops up. Edits made by the user reach the parent as
 * DTN_DATETIMECHANGE. Values move between CTime and QDateTime field by field.
 */
#include "platform/ui/DateTimeCtrl.h"

#include "platform/ui/Controls.h"
#include "platform/ui/QtText.h"

#include <QDateTimeEdit>

namespace {

QDateTime QDateTimeOf(const CTime& t)
{
    // Copies the fields one by one, so the result is the same wall-clock time with no time-zone
    // conversion.
    return QDateTime(QDate(t.GetYear(), t.GetMonth(), t.GetDay()), QTime(t.GetHour(), t.GetMinute(), t.GetSecond()));
}

} // namespace

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "SysDateTimePick32", nullptr, style | WS_CHILD, rect, parent, id);
}

NativeWidget* CDateTimeCtrl::CreateNativeWidget(DWORD style)
{
    // A new field starts at the current date and time.
    auto* edit = new QDateTimeEdit(QDateTime::currentDateTime());
    // DTS_TIMEFORMAT is 0x9, which includes the DTS_UPDOWN bit, so this test needs both bits set.
    // Time fields never get a calendar.
    bool timeOnly = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    edit->setDisplayFormat(timeOnly ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(!timeOnly && !(style & DTS_UPDOWN));
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [edit](const QDateTime&) {
        // The parent only gets the filled header; dwFlags stays GDT_VALID.
        NMDATETIMECHANGE n;
        NotifyParent(edit, DTN_DATETIMECHANGE, &n.nmhdr);
    });
    return AsNative(edit);
}

BOOL CDateTimeCtrl::SetTime(const CTime& time)
{
    auto* edit = NativeOf<QDateTimeEdit>(this);
    if (!edit || !time.IsValid())
        return FALSE;
    // Blocking signals stops a value set by code from reaching the parent as if the user had
    // changed it.
    QSignalBlocker quiet(edit);
    edit->setDateTime(QDateTimeOf(time));
    return TRUE;
}

DWORD CDateTimeCtrl::GetTime(CTime& time) const
{
    auto* edit = NativeOf<QDateTimeEdit>(this);
    if (!edit)
        return GDT_NONE;
    QDateTime d = edit->dateTime();
    // The field always holds a value, so GDT_VALID is returned whenever a widget exists.
    time = CTime(d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                 d.time().second());
    return GDT_VALID;
}

BOOL CDateTimeCtrl::SetFormat(const char* format)
{
    auto* edit = NativeOf<QDateTimeEdit>(this);
    if (!edit || !format)
        return FALSE;
    QString q = ::ToQ(format);
    // The system's am/pm picture "tt" becomes Qt's "AP"; every other letter passes through
    // unchanged.
    q.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    edit->setDisplayFormat(q);
    return TRUE;
}

BOOL CDateTimeCtrl::SetRange(const CTime* minimum, const CTime* maximum)
{
    auto* edit = NativeOf<QDateTimeEdit>(this);
    if (!edit)
        return FALSE;
    // A null bound leaves that side of the range as it was.
    if (minimum)
        edit->setMinimumDateTime(QDateTimeOf(*minimum));
    if (maximum)
        edit->setMaximumDateTime(QDateTimeOf(*maximum));
    return TRUE;
}
