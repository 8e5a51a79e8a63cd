/*
 * Backs a list control with a Qt item view: the report style gets a QTreeWidget drawn without
 * branches, and every other style a QListWidget in icon or list mode. Each method tries the tree
 * first, then the list, and returns failure or an empty value when neither applies or the row is
 * absent. ConnectNotifications turns the view's clicks, context menu requests and selection
 * changes into notifications for the parent. Extended styles live in m_exStyle, which InsertItem
 * and SetCheck read. Selected rows are walked through POSITION values that hold the row index plus
 * one.
 */
#include "platform/ui/ListCtrl.h"

#include "platform/ui/Controls.h"
#include "platform/ui/ImageListData.h"
#include "platform/ui/ItemViewTextCheck.h"
#include "platform/ui/QtText.h"

#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {

// Report mode is a tree without branches; the icon and list modes a list.
QTreeWidget* Tree(const CWnd* w) { return NativeOf<QTreeWidget>(w); }
// Methods test Tree first and fall back to this one; when both give nothing the method fails.
QListWidget* Icons(const CWnd* w) { return NativeOf<QListWidget>(w); }

template <class ItemView>
void ConnectNotifications(ItemView* view)
{
    // A click on empty space gives an invalid index, reported as row -1, the same value
    // NMITEMACTIVATE starts with.
    auto rowOf = [view](const QModelIndex& i) { return i.isValid() ? i.row() : -1; };
    QObject::connect(view, &QAbstractItemView::clicked, view, [view, rowOf](const QModelIndex& i) {
        NMITEMACTIVATE n;
        n.iItem = rowOf(i);
        n.iSubItem = i.column();
        NotifyParent(view, NM_CLICK, &n.hdr);
    });
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, [view, rowOf](const QModelIndex& i) {
        NMITEMACTIVATE n;
        n.iItem = rowOf(i);
        n.iSubItem = i.column();
        NotifyParent(view, NM_DBLCLK, &n.hdr);
    });
    // Without the custom policy the view would not emit customContextMenuRequested, and NM_RCLICK
    // would never be sent.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view, rowOf](const QPoint& p) {
        NMITEMACTIVATE n;
        n.iItem = rowOf(view->indexAt(p));
        n.ptAction = POINT{p.x(), p.y()};
        NotifyParent(view, NM_RCLICK, &n.hdr);
    });
    // Selection changes arrive as cell indexes, so with several columns one row appears once per
    // column.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [view](const QItemSelection& on, const QItemSelection& off) {
                         auto report = [view](const QItemSelection& sel, UINT newState, UINT oldState) {
                             QList<int> rows;
                             // Rows are collected without duplicates, so each row gets one
                             // LVN_ITEMCHANGED rather than one per selected cell.
                             for (const QModelIndex& i : sel.indexes())
                                 if (!rows.contains(i.row()))
                                     rows << i.row();
                             for (int row : rows) {
                                 NMLISTVIEW n;
                                 n.iItem = row;
                                 n.uNewState = newState;
                                 n.uOldState = oldState;
                                 n.uChanged = LVIF_STATE;
                                 NotifyParent(view, LVN_ITEMCHANGED, &n.hdr);
                             }
                         };
                         // Losses go out before gains: moving the selection from row 2 to row 5
                         // reports row 2 losing LVIS_SELECTED, then row 5 gaining it.
                         report(off, 0, LVIS_SELECTED);
                         report(on, LVIS_SELECTED, 0);
                     });
}

} // namespace

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "SysListView32", nullptr, style | WS_CHILD, rect, parent, id);
}

NativeWidget* CListCtrl::CreateNativeWidget(DWORD style)
{
    // LVS_SINGLESEL limits the view to one selected row; without it Ctrl and Shift extend the
    // selection.
    QAbstractItemView::SelectionMode mode =
        (style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection;
    // LVS_TYPEMASK keeps the two low bits: only LVS_REPORT (1) makes a tree; LVS_ICON (0) gives
    // icon mode, while LVS_SMALLICON (2) and LVS_LIST (3) both give list mode.
    if ((style & LVS_TYPEMASK) == LVS_REPORT) {
        auto* tree = new QTreeWidget;
        tree->setRootIsDecorated(false);
        // The tree starts with no columns; InsertColumn adds them one heading at a time.
        tree->setColumnCount(0);
        tree->setSelectionMode(mode);
        tree->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
        tree->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        CheckTreeViewText(tree);
        ConnectNotifications(tree);
        return AsNative(tree);
    }
    auto* list = new QListWidget;
    list->setViewMode((style & LVS_TYPEMASK) == LVS_ICON ? QListView::IconMode : QListView::ListMode);
    // Adjust lays the items out again when the view is resized, and Static keeps the user from
    // dragging them elsewhere.
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setSelectionMode(mode);
    list->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    CheckItemViewText(list);
    ConnectNotifications(list);
    return AsNative(list);
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width)
{
    // Icon and list mode have no columns: the requested index comes back unchanged and nothing is
    // added.
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return column;
    // setHeaderLabels replaces the whole header, so the current labels are read out and the new
    // one is spliced in.
    QStringList labels;
    for (int i = 0; i < tree->columnCount(); ++i)
        labels << tree->headerItem()->text(i);
    // Out-of-range positions are clamped: with 2 columns, column 7 becomes 2 (appended) and -3
    // becomes 0.
    int at = std::clamp(column, 0, static_cast<int>(labels.size()));
    labels.insert(at, ToQ(heading));
    tree->setColumnCount(static_cast<int>(labels.size()));
    tree->setHeaderLabels(labels);
    // Any format other than right or centre falls back to left alignment; the default width -1
    // keeps the width Qt picks.
    Qt::Alignment align = format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                                            : Qt::AlignLeft;
    tree->headerItem()->setTextAlignment(at, align | Qt::AlignVCenter);
    if (width >= 0)
        tree->setColumnWidth(at, width);
    return at;
}

BOOL CListCtrl::DeleteColumn(int column)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || column < 0 || column >= tree->columnCount())
        return FALSE;
    QStringList labels;
    for (int i = 0; i < tree->columnCount(); ++i)
        if (i != column)
            labels << tree->headerItem()->text(i);
    // Cell texts to the right of the column move one place left, and the lower column count then
    // drops the last, now duplicated, column. With columns A B C and column 1 removed, a row
    // reading a b c becomes a c.
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = tree->topLevelItem(r);
        for (int c = column; c + 1 < tree->columnCount(); ++c)
            item->setText(c, item->text(c + 1));
    }
    tree->setColumnCount(static_cast<int>(labels.size()));
    tree->setHeaderLabels(labels);
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || column < 0 || column >= tree->columnCount())
        return FALSE;
    tree->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::InsertItem(int index, const char* text, int image)
{
    if (QTreeWidget* tree = Tree(this)) {
        // A negative index, or one past the end, appends; the index actually used is returned.
        int at = index < 0 || index > tree->topLevelItemCount() ? tree->topLevelItemCount() : index;
        auto* item = new QTreeWidgetItem;
        item->setText(0, ToQ(text));
        // With LVS_EX_CHECKBOXES the row starts unchecked, and user checking is turned off so a
        // click does not toggle it; only SetCheck changes it.
        if (m_exStyle & LVS_EX_CHECKBOXES) {
            item->setCheckState(0, Qt::Unchecked);
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
        tree->insertTopLevelItem(at, item);
        return at;
    }
    if (QListWidget* list = Icons(this)) {
        int at = index < 0 || index > list->count() ? list->count() : index;
        auto* item = new QListWidgetItem(ToQ(text));
        // The picture is copied into the item now. A missing list or an out-of-range image leaves
        // the item without an icon, and the tree branch ignores image.
        if (m_images && m_images->Data() && image >= 0 && image < m_images->GetImageCount())
            item->setIcon(QIcon(QPixmap::fromImage(m_images->Data()->images[static_cast<size_t>(image)])));
        list->insertItem(at, item);
        return at;
    }
    return -1;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text)
{
    if (QTreeWidget* tree = Tree(this)) {
        QTreeWidgetItem* row = tree->topLevelItem(item);
        // max(columnCount, 1) lets column 0 be written before any InsertColumn, while the tree
        // still has no columns.
        if (!row || subItem < 0 || subItem >= std::max(tree->columnCount(), 1))
            return FALSE;
        row->setText(subItem, ToQ(text));
        return TRUE;
    }
    // Icon and list items have a single text, so only subItem 0 is accepted.
    if (QListWidget* list = Icons(this); list && subItem == 0 && list->item(item)) {
        list->item(item)->setText(ToQ(text));
        return TRUE;
    }
    return FALSE;
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    if (QTreeWidget* tree = Tree(this)) {
        QTreeWidgetItem* row = tree->topLevelItem(item);
        return row ? FromQ(row->text(subItem)) : CString();
    }
    if (QListWidget* list = Icons(this); list && subItem == 0 && list->item(item))
        return FromQ(list->item(item)->text());
    return CString();
}

BOOL CListCtrl::DeleteItem(int item)
{
    if (QTreeWidget* tree = Tree(this)) {
        // take returns null for a row that does not exist, and deleting null does nothing, so the
        // result tells whether a row was removed.
        QTreeWidgetItem* row = tree->takeTopLevelItem(item);
        delete row;
        return row != nullptr;
    }
    if (QListWidget* list = Icons(this)) {
        QListWidgetItem* row = list->takeItem(item);
        delete row;
        return row != nullptr;
    }
    return FALSE;
}

BOOL CListCtrl::DeleteAllItems()
{
    if (QTreeWidget* tree = Tree(this))
        tree->clear();
    else if (QListWidget* list = Icons(this))
        list->clear();
    else
        return FALSE;
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    if (QTreeWidget* tree = Tree(this))
        return tree->topLevelItemCount();
    if (QListWidget* list = Icons(this))
        return list->count();
    return 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    // Data is held as qulonglong under Qt::UserRole, wide enough for a pointer-sized value; the
    // tree keeps it on column 0.
    QVariant v = QVariant::fromValue<qulonglong>(data);
    if (QTreeWidget* tree = Tree(this); tree && tree->topLevelItem(item)) {
        tree->topLevelItem(item)->setData(0, Qt::UserRole, v);
        return TRUE;
    }
    if (QListWidget* list = Icons(this); list && list->item(item)) {
        list->item(item)->setData(Qt::UserRole, v);
        return TRUE;
    }
    return FALSE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    // A missing row, or an item never given data, yields 0, because an empty QVariant converts to
    // 0.
    if (QTreeWidget* tree = Tree(this); tree && tree->topLevelItem(item))
        return static_cast<DWORD_PTR>(tree->topLevelItem(item)->data(0, Qt::UserRole).toULongLong());
    if (QListWidget* list = Icons(this); list && list->item(item))
        return static_cast<DWORD_PTR>(list->item(item)->data(Qt::UserRole).toULongLong());
    return 0;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    UINT state = 0;
    // Both bits are worked out and mask picks from them: a selected row that is not current, asked
    // with LVIS_SELECTED | LVIS_FOCUSED, gives 2.
    if (QTreeWidget* tree = Tree(this); tree && tree->topLevelItem(item)) {
        if (tree->topLevelItem(item)->isSelected())
            state |= LVIS_SELECTED;
        if (tree->currentItem() == tree->topLevelItem(item))
            state |= LVIS_FOCUSED;
    } else if (QListWidget* list = Icons(this); list && list->item(item)) {
        if (list->item(item)->isSelected())
            state |= LVIS_SELECTED;
        if (list->currentRow() == item)
            state |= LVIS_FOCUSED;
    }
    return state & mask;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    if (QTreeWidget* tree = Tree(this); tree && tree->topLevelItem(item)) {
        // This goes through Qt's selection, so the selectionChanged connection also sends
        // LVN_ITEMCHANGED for it.
        if (mask & LVIS_SELECTED)
            tree->topLevelItem(item)->setSelected(state & LVIS_SELECTED);
        // Focus can only be given, not taken; NoUpdate moves the current item without changing
        // what is selected.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            tree->setCurrentItem(tree->topLevelItem(item), 0, QItemSelectionModel::NoUpdate);
        return TRUE;
    }
    if (QListWidget* list = Icons(this); list && list->item(item)) {
        if (mask & LVIS_SELECTED)
            list->item(item)->setSelected(state & LVIS_SELECTED);
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            list->setCurrentRow(item, QItemSelectionModel::NoUpdate);
        return TRUE;
    }
    return FALSE;
}

int CListCtrl::GetNextItem(int start, int flags) const
{
    int count = GetItemCount();
    // The scan begins after start, so -1 begins at row 0; without LVNI_SELECTED the next row is
    // returned whatever its state.
    for (int i = start + 1; i < count; ++i)
        if (!(flags & LVNI_SELECTED) || GetItemState(i, LVIS_SELECTED))
            return i;
    return -1;
}

int CListCtrl::GetSelectionMark() const
{
    return GetNextItem(-1, LVNI_SELECTED);
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int first = GetNextItem(-1, LVNI_SELECTED);
    // The row is stored plus one so that row 0 is not taken for the null end marker: with rows 1
    // and 4 selected, the first position is 2.
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    // In that example, position 2 yields row 1 and advances to 5; position 5 yields row 4 and
    // becomes null, which ends the walk.
    int item = static_cast<int>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
    int next = GetNextItem(item, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(next + 1));
    return item;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle)
{
    // The whole set is replaced and the previous one returned; only report mode changes its rows
    // and look.
    const DWORD old = m_exStyle;
    m_exStyle = exStyle;
    if (QTreeWidget* tree = Tree(this)) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = tree->topLevelItem(i);
            if (exStyle & LVS_EX_CHECKBOXES) {
                // Rows that already hold a check state keep it, and the others get unchecked boxes
                // the user cannot toggle; turning the style off strips the check state.
                if (!row->data(0, Qt::CheckStateRole).isValid())
                    row->setCheckState(0, Qt::Unchecked);
                row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
            } else {
                row->setData(0, Qt::CheckStateRole, QVariant());
            }
        }
        tree->setSelectionBehavior((exStyle & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                                    : QAbstractItemView::SelectItems);
        // A rule that draws the items' grid lines takes their whole painting
        // over, the selection's background included: without its own rule
        // a selected row would be drawn in the selection's text colour on the
        // plain background, white on white.
        tree->setStyleSheet((exStyle & LVS_EX_GRIDLINES)
                                ? QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"
                                                 "QTreeView::item:selected { background: palette(highlight);"
                                                 " color: palette(highlighted-text); }")
                                : QString());
    }
    return old;
}

BOOL CListCtrl::SetCheck(int item, BOOL check)
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* row = tree ? tree->topLevelItem(item) : nullptr;
    // Checks are set only in report mode with LVS_EX_CHECKBOXES on; reading does not test the
    // style, and a row with no check state reads as unchecked.
    if (!row || !(m_exStyle & LVS_EX_CHECKBOXES))
        return FALSE;
    row->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

BOOL CListCtrl::GetCheck(int item) const
{
    QTreeWidget* tree = Tree(this);
    QTreeWidgetItem* row = tree ? tree->topLevelItem(item) : nullptr;
    return row && row->checkState(0) == Qt::Checked;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int)
{
    // kind is ignored and the list is not owned, yet InsertItem reads from it. Only icon or list
    // mode takes its image size, and items made earlier keep their icons.
    CImageList* old = m_images;
    m_images = list;
    if (QListWidget* icons = Icons(this); icons && list)
        icons->setIconSize(QSize(list->GetImageSize().cx, list->GetImageSize().cy));
    return old;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL)
{
    // partialOk is ignored; scrollToItem brings the row into view in either mode.
    if (QTreeWidget* tree = Tree(this); tree && tree->topLevelItem(item)) {
        tree->scrollToItem(tree->topLevelItem(item));
        return TRUE;
    }
    if (QListWidget* list = Icons(this); list && list->item(item)) {
        list->scrollToItem(list->item(item));
        return TRUE;
    }
    return FALSE;
}
