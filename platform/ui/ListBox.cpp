/*
 * Backs CListBox with a QListWidget made when the window is created. The widget's current-row and
 * double-click signals become LBN_SELCHANGE and LBN_DBLCLK commands to the parent. Calls that
 * change the selection from code block those signals, so only the user's actions notify. Every
 * call returns LB_ERR, 0 or nothing once the widget is gone.
 */
#include "platform/ui/ListBox.h"

#include "platform/ui/Controls.h"
#include "platform/ui/ItemViewTextCheck.h"
#include "platform/ui/QtText.h"

#include <QListWidget>

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is always added to the style.
    return CreateEx(0, "LISTBOX", nullptr, style | WS_CHILD, rect, parent, id);
}

NativeWidget* CListBox::CreateNativeWidget(DWORD style)
{
    auto* list = new QListWidget;
    // WS_BORDER chooses a framed list; without it the list has no frame.
    list->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    CheckItemViewText(list);
    QObject::connect(list, &QListWidget::currentRowChanged, list, [list](int) { NotifyParentCommand(list, LBN_SELCHANGE); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                     [list](QListWidgetItem*) { NotifyParentCommand(list, LBN_DBLCLK); });
    return AsNative(list);
}

int CListBox::AddString(const char* text)
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list)
        return LB_ERR;
    QString q = ToQ(text);
    int at = list->count();
    // Sorted lists insert after every item that compares equal or lower, using a case-sensitive
    // comparison: with "a" and "c" held, "b" goes to index 1, and a second "a" goes after the
    // first.
    if (GetStyle() & LBS_SORT) {
        at = 0;
        while (at < list->count() && QString::compare(list->item(at)->text(), q) <= 0)
            ++at;
    }
    list->insertItem(at, q);
    return at;
}

int CListBox::InsertString(int index, const char* text)
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list)
        return LB_ERR;
    // An index of -1, or one past the end, appends.
    int at = index < 0 || index > list->count() ? list->count() : index;
    list->insertItem(at, ToQ(text));
    return at;
}

int CListBox::DeleteString(UINT index)
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list || static_cast<int>(index) >= list->count())
        return LB_ERR;
    // takeItem gives the item back to the caller, so it is deleted here. The result is the number
    // of items left.
    delete list->takeItem(static_cast<int>(index));
    return list->count();
}

void CListBox::ResetContent()
{
    if (auto* list = NativeOf<QListWidget>(this)) {
        // Signals are blocked, so clearing sends no LBN_SELCHANGE.
        QSignalBlocker quiet(list);
        list->clear();
    }
}

int CListBox::GetCount() const
{
    auto* list = NativeOf<QListWidget>(this);
    return list ? list->count() : LB_ERR;
}

int CListBox::GetCurSel() const
{
    auto* list = NativeOf<QListWidget>(this);
    return list ? list->currentRow() : LB_ERR;
}

int CListBox::SetCurSel(int index)
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list || index >= list->count())
        return LB_ERR;
    // Selecting from code sends no notification, as in the system.
    QSignalBlocker quiet(list);
    list->setCurrentRow(index);
    // An index of -1 clears the current row and still reports LB_ERR.
    return index < 0 ? LB_ERR : index;
}

int CListBox::GetText(int index, CString& text) const
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    text = FromQ(list->item(index)->text());
    // The length is that of the converted text, not the count of characters in the widget.
    return text.GetLength();
}

int CListBox::FindStringExact(int start, const char* text) const
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list)
        return LB_ERR;
    QString q = ToQ(text);
    // The search starts after start, so -1 searches from the first item. It compares without case
    // and does not wrap around to items before start.
    for (int i = std::max(start + 1, 0); i < list->count(); ++i)
        if (list->item(i)->text().compare(q, Qt::CaseInsensitive) == 0)
            return i;
    return LB_ERR;
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list || index < 0 || index >= list->count())
        return static_cast<DWORD_PTR>(LB_ERR);
    // An item given no data yields 0, because an empty variant converts to 0.
    return static_cast<DWORD_PTR>(list->item(index)->data(Qt::UserRole).toULongLong());
}

int CListBox::GetTopIndex() const
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list || list->count() == 0)
        return 0;
    // The row under a point just inside the viewport's corner is taken as the top one.
    QListWidgetItem* top = list->itemAt(QPoint(2, 2));
    return top ? list->row(top) : 0;
}

int CListBox::SetTopIndex(int index)
{
    auto* list = NativeOf<QListWidget>(this);
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}
