/*
 * Backs a system-style tab control with a QTabBar subclass that takes its tab size from
 * SetItemSize. A click on another tab selects it and sends TCN_SELCHANGE to the parent. Every
 * other method changes the bar with its signals blocked, so only a user click notifies the parent.
 * Each method returns its failure value when the bar is missing or the index is out of range.
 * While text-draw checking is on, each paint also reports every caption against the room it had.
 */
#include "platform/ui/TabCtrl.h"

#include "platform/ui/Controls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TextDrawCheck.h"

#include <algorithm>

#include <QRegion>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolButton>

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "SysTabControl32", nullptr, style | WS_CHILD, rect, parent, id);
}

namespace {

// A tab bar whose tabs take the size the owner sets: a fixed width with
// TCS_FIXEDWIDTH, otherwise at least that width and as wide as the caption
// needs, as the system's tabs are.
class FixedSizeTabBar : public QTabBar {
public:
    // Holds the size set by SetItemSize; it stays invalid (-1 by -1) until that is called, and the
    // bar's own hint applies meanwhile.
    QSize Fixed;
    bool FixedWidth = false;

protected:
    QSize tabSizeHint(int index) const override
    {
        // An unset size or one with a zero side leaves sizing to the bar; for example
        // SetItemSize(CSize(0, 20)) falls back.
        if (!Fixed.isValid() || Fixed.isEmpty())
            return QTabBar::tabSizeHint(index);
        if (FixedWidth)
            return Fixed;
        // For a fixed size of 60 by 20 and a caption needing 90, the tab is 90 by 20.
        return QSize(std::max(Fixed.width(), QTabBar::tabSizeHint(index).width()), Fixed.height());
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent* event) override
    {
        QTabBar::paintEvent(event);
        if (TextDrawCheckOn())
            ReportCaptions();
    }

private:
    // Each caption against the room the style gives it inside its tab, as
    // far as that room is in view: a tab past the bar's end or behind its
    // scroll arrows has less room, or none.
    void ReportCaptions()
    {
        // The visible scroll arrows are cut out of the bar's area, so a caption under them counts
        // as out of view.
        QRegion inView(rect());
        for (const QToolButton* arrow : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (arrow->isVisible())
                inView -= arrow->geometry();
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            QRect room = style()->subElementRect(QStyle::SE_TabBarTabText, &option, this);
            const QRect shown = (inView & room).boundingRect();
            // A tab wholly out of view keeps its place but gets zero width, so its caption reports
            // as having no room.
            room = shown.isEmpty() ? QRect(room.topLeft(), QSize(0, room.height())) : shown;
            TextDrawRecord record;
            record.Text = FromQ(tabText(i));
            record.Drawn = FromQ(option.text);
            record.Width = fontMetrics().horizontalAdvance(option.text);
            record.Rect = RECT{room.left(), room.top(), room.left() + room.width(), room.top() + room.height()};
            // Counts as elided whenever the style's text differs from the caption.
            record.Elided = option.text != tabText(i);
            ReportTextDraw(record);
        }
    }
};

}  // namespace

NativeWidget* CTabCtrl::CreateNativeWidget(DWORD style)
{
    auto* bar = new FixedSizeTabBar;
    bar->FixedWidth = (style & TCS_FIXEDWIDTH) != 0;
    bar->setExpanding(false);
    // A negative index is a click outside any tab, and a click on the current tab changes nothing
    // and sends nothing.
    QObject::connect(bar, &QTabBar::tabBarClicked, bar, [bar](int index) {
        if (index < 0 || index == bar->currentIndex())
            return;
        // Blocking keeps the bar's own change signals quiet, so the parent hears only
        // TCN_SELCHANGE.
        QSignalBlocker quiet(bar);
        bar->setCurrentIndex(index);
        NMHDR n;
        NotifyParent(bar, TCN_SELCHANGE, &n);
    });
    return AsNative(bar);
}

LONG CTabCtrl::InsertItem(int index, const char* text)
{
    auto* bar = NativeOf<QTabBar>(this);
    if (!bar)
        return -1;
    QSignalBlocker quiet(bar);
    // A negative index appends: with 3 tabs, -1 inserts at 3.
    return bar->insertTab(index < 0 ? bar->count() : index, ToQ(text));
}

BOOL CTabCtrl::DeleteItem(int index)
{
    auto* bar = NativeOf<QTabBar>(this);
    if (!bar || index < 0 || index >= bar->count())
        return FALSE;
    QSignalBlocker quiet(bar);
    bar->removeTab(index);
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems()
{
    auto* bar = NativeOf<QTabBar>(this);
    if (!bar)
        return FALSE;
    QSignalBlocker quiet(bar);
    while (bar->count())
        bar->removeTab(0);
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    auto* bar = NativeOf<QTabBar>(this);
    return bar ? bar->count() : 0;
}

int CTabCtrl::GetCurSel() const
{
    auto* bar = NativeOf<QTabBar>(this);
    return bar ? bar->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int index)
{
    auto* bar = NativeOf<QTabBar>(this);
    if (!bar || index < 0 || index >= bar->count())
        return -1;
    // Returns the old selection and sends no TCN_SELCHANGE, unlike a click.
    int old = bar->currentIndex();
    QSignalBlocker quiet(bar);
    bar->setCurrentIndex(index);
    return old;
}

BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const
{
    auto* bar = NativeOf<QTabBar>(this);
    if (!bar || !rect || index < 0 || index >= bar->count())
        return FALSE;
    QRect r = bar->tabRect(index);
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

CSize CTabCtrl::SetItemSize(CSize size)
{
    // The cast yields null for any other bar, which reports 0 by 0.
    auto* bar = dynamic_cast<FixedSizeTabBar*>(NativeOf<QTabBar>(this));
    if (!bar)
        return CSize(0, 0);
    // A side not set yet (-1) reads as 0.
    const CSize old(bar->Fixed.width() < 0 ? 0 : bar->Fixed.width(), bar->Fixed.height() < 0 ? 0 : bar->Fixed.height());
    bar->Fixed = QSize(size.cx, size.cy);
    // Lays the tabs out again at the new size.
    bar->setIconSize(bar->iconSize());
    bar->update();
    return old;
}
