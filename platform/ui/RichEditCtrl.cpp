/*
 * Maps CRichEditCtrl onto a QTextEdit that accepts only plain text. Formatting arrives as
 * CHARFORMAT and is turned into a QTextCharFormat by ToQ. ToQ sets only the properties whose mask
 * bits are set, so merging leaves the others untouched. Selection offsets are document positions
 * of the QTextEdit. EN_CHANGE reaches the parent only while the event mask holds ENM_CHANGE.
 */
#include "platform/ui/RichEditCtrl.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtText.h"

#include <cstring>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

namespace {

QTextCharFormat ToQ(const CHARFORMAT& f)
{
    QTextCharFormat q;
    if (f.dwMask & CFM_BOLD)
        q.setFontWeight((f.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (f.dwMask & CFM_ITALIC)
        q.setFontItalic(f.dwEffects & CFE_ITALIC);
    if (f.dwMask & CFM_UNDERLINE)
        q.setFontUnderline(f.dwEffects & CFE_UNDERLINE);
    // A colour is applied only when the mask has CFM_COLOR and CFE_AUTOCOLOR is not set.
    if ((f.dwMask & CFM_COLOR) && !(f.dwEffects & CFE_AUTOCOLOR))
        q.setForeground(QColorFromRef(f.crTextColor));
    // A height of zero or less leaves the size unchanged.
    if ((f.dwMask & CFM_SIZE) && f.yHeight > 0)
        q.setProperty(QTextFormat::FontPixelSize, PointsToPixels(static_cast<int>(f.yHeight / 2)));
    if (f.dwMask & CFM_FACE) {
        LOGFONT lf = DefaultLogFont();
        // Copies the whole face buffer and then terminates it, so a face name filling all bytes
        // still ends in a null. The family comes from resolving a default log font with that face.
        std::memcpy(lf.lfFaceName, f.szFaceName, sizeof(lf.lfFaceName));
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        q.setFontFamilies({QFontFromLogFont(lf).family()});
    }
    return q;
}

} // namespace

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "RichEdit20A", nullptr, style | WS_CHILD, rect, parent, id);
}

NativeWidget* CRichEditCtrl::CreateNativeWidget(DWORD style)
{
    auto* edit = new QTextEdit;
    edit->setReadOnly(style & ES_READONLY);
    // Pasted or dropped rich text arrives as plain text.
    edit->setAcceptRichText(false);
    edit->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit] {
        // The wrapper and its mask are looked up on each change, so SetEventMask takes effect at
        // once.
        WndCore* core = WndCore::OfWidget(edit);
        auto* self = core ? dynamic_cast<CRichEditCtrl*>(core->wnd) : nullptr;
        if (self && (self->GetEventMask() & ENM_CHANGE))
            NotifyParentCommand(edit, EN_CHANGE);
    });
    return AsNative(edit);
}

DWORD CRichEditCtrl::SetEventMask(DWORD mask)
{
    DWORD old = m_eventMask;
    m_eventMask = mask;
    return old;
}

void CRichEditCtrl::SetSel(long start, long end)
{
    auto* edit = NativeOf<QTextEdit>(this);
    if (!edit)
        return;
    QTextCursor c = edit->textCursor();
    // characterCount counts a final paragraph separator, so "abc" gives 4 and len 3. SetSel(1, -1)
    // selects 1..3, and SetSel(5, 9) becomes an empty selection at 3.
    long len = edit->document()->characterCount() - 1;
    if (start < 0) {
        // No selection: the caret goes to the end, where ReplaceSel appends.
        c.movePosition(QTextCursor::End);
    } else {
        c.setPosition(static_cast<int>(std::min(start, len)));
        c.setPosition(static_cast<int>(end < 0 ? len : std::min(end, len)), QTextCursor::KeepAnchor);
    }
    edit->setTextCursor(c);
}

void CRichEditCtrl::GetSel(long& start, long& end) const
{
    auto* edit = NativeOf<QTextEdit>(this);
    start = edit ? edit->textCursor().selectionStart() : 0;
    end = edit ? edit->textCursor().selectionEnd() : 0;
}

void CRichEditCtrl::ReplaceSel(const char* text, BOOL)
{
    if (auto* edit = NativeOf<QTextEdit>(this)) {
        QTextCursor c = edit->textCursor();
        // Replaces the selection, or inserts at the caret, in the current character format, so it
        // picks up what SetSelectionCharFormat or SetDefaultCharFormat set. The caret ends after
        // the new text.
        c.insertText(::ToQ(text), edit->currentCharFormat());
        edit->setTextCursor(c);
    }
}

BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly)
{
    auto* edit = NativeOf<QTextEdit>(this);
    if (!edit)
        return FALSE;
    edit->setReadOnly(readOnly);
    return TRUE;
}

COLORREF CRichEditCtrl::SetBackgroundColor(BOOL systemColor, COLORREF color)
{
    auto* edit = NativeOf<QTextEdit>(this);
    if (!edit)
        return 0;
    QPalette pal = edit->palette();
    COLORREF old = QColorToRef(pal.color(QPalette::Base));
    // Returns the previous base colour; systemColor uses white.
    pal.setColor(QPalette::Base, systemColor ? QColor(Qt::white) : QColorFromRef(color));
    edit->setPalette(pal);
    return old;
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& format)
{
    auto* edit = NativeOf<QTextEdit>(this);
    if (!edit)
        return FALSE;
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    // Merges into all existing text and into the current format, so text typed or inserted later
    // follows it too.
    all.mergeCharFormat(ToQ(format));
    edit->mergeCurrentCharFormat(ToQ(format));
    return TRUE;
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& format)
{
    auto* edit = NativeOf<QTextEdit>(this);
    if (!edit)
        return FALSE;
    QTextCursor c = edit->textCursor();
    // With no selection only the current format changes, which affects the next insertion.
    if (c.hasSelection())
        c.mergeCharFormat(ToQ(format));
    edit->mergeCurrentCharFormat(ToQ(format));
    return TRUE;
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& format) const
{
    auto* edit = NativeOf<QTextEdit>(this);
    if (!edit)
        return 0;
    QTextCharFormat q = edit->currentCharFormat();
    // Only bold, italic, underline and colour are reported; a foreground with no brush reads as
    // colour 0.
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;
    format.dwEffects = (q.fontWeight() >= QFont::Bold ? CFE_BOLD : 0) | (q.fontItalic() ? CFE_ITALIC : 0) |
                       (q.fontUnderline() ? CFE_UNDERLINE : 0);
    format.crTextColor = q.foreground().style() == Qt::NoBrush ? 0 : QColorToRef(q.foreground().color());
    return format.dwMask;
}

int CRichEditCtrl::GetLineCount() const
{
    auto* edit = NativeOf<QTextEdit>(this);
    // Counts paragraphs, not wrapped lines; an empty control reports 1.
    return edit ? edit->document()->blockCount() : 0;
}

long CRichEditCtrl::GetTextLength() const
{
    auto* edit = NativeOf<QTextEdit>(this);
    // Length in GBK bytes, so a Chinese character counts 2.
    return edit ? FromQ(edit->toPlainText()).GetLength() : 0;
}

void CRichEditCtrl::LineScroll(int lines, int)
{
    if (auto* edit = NativeOf<QTextEdit>(this)) {
        QScrollBar* bar = edit->verticalScrollBar();
        // Scrolls by lines times the font's line spacing in pixels; the scroll bar keeps the value
        // inside its range, and the horizontal count is ignored.
        bar->setValue(bar->value() + lines * edit->fontMetrics().lineSpacing());
    }
}
