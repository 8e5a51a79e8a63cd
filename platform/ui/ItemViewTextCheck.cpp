/*
 * Reports, to the text check, how item views draw their text. A delegate installed on a view lets
 * the toolkit paint each cell, then reports every line of the cell's text against the text
 * rectangle the style gives it. A replacement tree header does the same for each column caption.
 * ReportLine measures and elides a line as the style does, and it builds the record for both
 * paths.
 */
#include "platform/ui/ItemViewTextCheck.h"

#include "platform/ui/QtText.h"
#include "platform/ui/TextDrawCheck.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeView>

namespace {

RECT ToRect(const QRect& r)
{
    // RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel:
    // QRect(10, 0, 5, 5) gives right 15, not 14.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

COLORREF ToColour(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// One line of text against its room, shortened as the style shortens it.
void ReportLine(const QString& line, const QFontMetrics& fm, Qt::TextElideMode mode, const QRect& room,
                const QColor& colour)
{
    TextDrawRecord record;
    const int width = fm.horizontalAdvance(line);
    // A line is shortened only when the view elides at all and the line is wider than its room.
    // The reported width is the width of what is drawn.
    const bool shortened = mode != Qt::ElideNone && width > room.width();
    const QString drawn = shortened ? fm.elidedText(line, mode, room.width()) : line;
    record.Text = FromQ(line);
    record.Drawn = FromQ(drawn);
    record.Width = drawn == line ? width : fm.horizontalAdvance(drawn);
    record.Rect = ToRect(room);
    record.Colour = ToColour(colour);
    record.Elided = drawn != line;
    ReportTextDraw(record);
}

// The lines a cell's text is drawn in: its own line breaks, and word
// wrapping within the room where the view wraps.
QStringList CellLines(const QString& text, const QFont& font, bool wrap, int room)
{
    QStringList lines;
    // Line separators count as line breaks, so each paragraph is measured on its own.
    for (const QString& paragraph : QString(text).replace(QChar::LineSeparator, u'\n').split(u'\n')) {
        if (!wrap) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Wrapping breaks at word boundaries and breaks inside a word only when that word cannot
        // fit. The space left at a break is trimmed from the reported line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(room);
            lines << paragraph.mid(l.textStart(), l.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

class CheckedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is painted first and reported afterwards, so the check never changes what is
        // drawn.
        QStyledItemDelegate::paint(painter, option, index);
        if (TextDrawCheckOn())
            Report(option, index);
    }

private:
    void Report(const QStyleOptionViewItem& given, const QModelIndex& index) const
    {
        // initStyleOption fills in the text, font and features of this index, so it needs a copy
        // of the given option.
        QStyleOptionViewItem option = given;
        initStyleOption(&option, index);
        if (!(option.features & QStyleOptionViewItem::HasDisplay) || option.text.isEmpty())
            return;
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        // The style keeps a margin inside the text's rectangle on either side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget)
                               .adjusted(margin, 0, -margin, 0);
        const bool wrap = option.features & QStyleOptionViewItem::WrapText;
        // Selected cells are reported in the highlighted text colour the style paints them with.
        const QColor colour = option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                            : QPalette::Text);
        for (const QString& line : CellLines(option.text, option.font, wrap, room.width()))
            ReportLine(line, option.fontMetrics, option.textElideMode, room, colour);
    }
};

class CheckedHeader : public QHeaderView {
public:
    // The new header copies these settings from the tree's current header, which it replaces, and
    // takes its orientation.
    explicit CheckedHeader(const QHeaderView& like) : QHeaderView(like.orientation())
    {
        setSectionsMovable(like.sectionsMovable());
        setSectionsClickable(like.sectionsClickable());
        setStretchLastSection(like.stretchLastSection());
        setDefaultAlignment(like.defaultAlignment());
        setHighlightSections(like.highlightSections());
        setTextElideMode(like.textElideMode());
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        // Sections painted with an invalid rectangle, and captions that are empty, are not
        // reported.
        if (!TextDrawCheckOn() || !rect.isValid())
            return;
        QStyleOptionHeaderV2 option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, logicalIndex);
        option.rect = rect;
        if (option.text.isEmpty())
            return;
        const QRect room = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
        ReportLine(option.text, option.fontMetrics, option.textElideMode, room,
                   option.palette.color(QPalette::ButtonText));
    }
};

}  // namespace

void CheckItemViewText(QAbstractItemView* view)
{
    // The delegate is parented to the view, so it goes with it, and it takes the place of any
    // delegate set before.
    view->setItemDelegate(new CheckedDelegate(view));
}

void CheckTreeViewText(QTreeView* tree)
{
    CheckItemViewText(tree);
    // The current header is read before setHeader replaces it.
    tree->setHeader(new CheckedHeader(*tree->header()));
}
