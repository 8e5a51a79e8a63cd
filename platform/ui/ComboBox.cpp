/*
 * Puts a QComboBox behind the combo box calls. CreateNativeWidget builds the widget from the style
 * and connects its signals to parent notifications. Each method then finds the widget again
 * through NativeOf and returns CB_ERR (or does nothing) when there is none. Indexes are Qt item
 * indexes, and item data is stored as each item's Qt user data.
 */
#include "platform/ui/ComboBox.h"

#include "platform/ui/Controls.h"
#include "platform/ui/QtText.h"

#include <QComboBox>
#include <QLineEdit>

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "COMBOBOX", nullptr, style | WS_CHILD, rect, parent, id);
}

NativeWidget* CComboBox::CreateNativeWidget(DWORD style)
{
    auto* box = new QComboBox;
    // The low two style bits pick the kind: CBS_SIMPLE (1) and CBS_DROPDOWN (2) are editable,
    // while CBS_DROPDOWNLIST (3) is not.
    box->setEditable((style & 0x3) == CBS_DROPDOWN || (style & 0x3) == CBS_SIMPLE);
    // Pressing Enter in the edit field does not add the typed text as an item.
    box->setInsertPolicy(QComboBox::NoInsert);
    if ((style & 0x3) != CBS_SIMPLE)
        box->setMaximumHeight(box->sizeHint().height());
    // activated is emitted only for a choice the user makes, so SetCurSel sends no CBN_SELCHANGE.
    QObject::connect(box, &QComboBox::activated, box, [box](int) { NotifyParentCommand(box, CBN_SELCHANGE); });
    // Only editable boxes have a line edit. textEdited fires on typing, not on text set by code.
    if (box->lineEdit())
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box,
                         [box](const QString&) { NotifyParentCommand(box, CBN_EDITCHANGE); });
    return AsNative(box);
}

int CComboBox::AddString(const char* text)
{
    auto* box = NativeOf<QComboBox>(this);
    if (!box)
        return CB_ERR;
    QString q = ToQ(text);
    if (GetStyle() & CBS_SORT) {
        int at = 0;
        // With CBS_SORT the new item goes after every item that compares less than or equal to it,
        // so equal texts stay in the order they were added. For example, adding "b" to a, b, c
        // puts it at index 2. The comparison is case-sensitive.
        while (at < box->count() && QString::compare(box->itemText(at), q) <= 0)
            ++at;
        box->insertItem(at, q);
        return at;
    }
    box->addItem(q);
    return box->count() - 1;
}

int CComboBox::InsertString(int index, const char* text)
{
    auto* box = NativeOf<QComboBox>(this);
    if (!box)
        return CB_ERR;
    // An index of -1 or past the end appends, and CBS_SORT is not applied. For example, inserting
    // at 7 into three items returns 3.
    int at = index < 0 || index > box->count() ? box->count() : index;
    box->insertItem(at, ToQ(text));
    return at;
}

int CComboBox::DeleteString(UINT index)
{
    auto* box = NativeOf<QComboBox>(this);
    if (!box || static_cast<int>(index) >= box->count())
        return CB_ERR;
    box->removeItem(static_cast<int>(index));
    // Returns the number of items left after the removal.
    return box->count();
}

void CComboBox::ResetContent()
{
    if (auto* box = NativeOf<QComboBox>(this))
        box->clear();
}

int CComboBox::GetCount() const
{
    auto* box = NativeOf<QComboBox>(this);
    return box ? box->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    auto* box = NativeOf<QComboBox>(this);
    return box ? box->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    auto* box = NativeOf<QComboBox>(this);
    if (!box || index >= box->count())
        return CB_ERR;
    // Any negative index clears the selection and returns CB_ERR.
    box->setCurrentIndex(index < 0 ? -1 : index);
    return index < 0 ? CB_ERR : index;
}

int CComboBox::GetLBText(int index, CString& text) const
{
    auto* box = NativeOf<QComboBox>(this);
    if (!box || index < 0 || index >= box->count())
        return CB_ERR;
    text = FromQ(box->itemText(index));
    // Returns the length of the text as the CString holds it after conversion.
    return text.GetLength();
}

int CComboBox::FindStringExact(int start, const char* text) const
{
    auto* box = NativeOf<QComboBox>(this);
    if (!box)
        return CB_ERR;
    QString q = ToQ(text);
    // The search starts after start, so -1 searches from the first item. It does not wrap round to
    // items before start, and matching ignores case.
    for (int i = std::max(start + 1, 0); i < box->count(); ++i)
        if (box->itemText(i).compare(q, Qt::CaseInsensitive) == 0)
            return i;
    return CB_ERR;
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    auto* box = NativeOf<QComboBox>(this);
    if (!box || index < 0 || index >= box->count())
        return CB_ERR;
    // The value is stored as a 64-bit unsigned number so a pointer-sized DWORD_PTR keeps all its
    // bits.
    box->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    auto* box = NativeOf<QComboBox>(this);
    if (!box || index < 0 || index >= box->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    // An item given no data reads as 0, because an empty QVariant converts to 0.
    return static_cast<DWORD_PTR>(box->itemData(index).toULongLong());
}

int CComboBox::GetIdealWidth() const
{
    auto* box = NativeOf<QComboBox>(this);
    if (!box)
        return 0;
    // With this size policy, sizeHint follows the widest item. The policy stays set afterwards, so
    // the box's later size hints follow its items too.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box->sizeHint().width();
}
