/*
 * A Windows-style edit control built on Qt widgets: ES_MULTILINE gets a QPlainTextEdit, any other
 * style a QLineEdit. Each method looks up which of the two widgets the window holds through
 * NativeOf and acts on that one. Operations that only the single-line widget supports (text limit,
 * cue banner, password echo) do nothing, or return FALSE or 0, on a multiline control. Every text
 * change, typed or set from code, sends the parent EN_UPDATE and then EN_CHANGE.
 */
#include "platform/ui/Edit.h"

#include "platform/ui/Controls.h"
#include "platform/ui/GdiData.h"
#include "platform/ui/QtText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QValidator>

namespace {

// Upper-cases or lower-cases what is typed, as the edit styles asked.
class CaseValidator : public QValidator {
public:
    CaseValidator(bool upper, bool digits, QObject* parent) : QValidator(parent), m_upper(upper), m_digits(digits) {}
    // With the digits flag, any non-digit rejects the whole input, before any case change;
    // otherwise the input is upper-cased in place when asked and accepted, so an empty input
    // passes.
    State validate(QString& input, int&) const override
    {
        if (m_digits)
            for (QChar c : input)
                if (!c.isDigit())
                    return Invalid;
        if (m_upper)
            input = input.toUpper();
        return Acceptable;
    }

private:
    bool m_upper;
    bool m_digits;
};

} // namespace

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "EDIT", nullptr, style | WS_CHILD, rect, parent, id);
}

NativeWidget* CEdit::CreateNativeWidget(DWORD style)
{
    if (style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit;
        edit->setReadOnly(style & ES_READONLY);
        edit->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        // Lines run on unwrapped only with ES_AUTOHSCROLL and no horizontal scroll bar; every
        // other mix wraps at the widget's width.
        edit->setLineWrapMode((style & ES_AUTOHSCROLL) && !(style & WS_HSCROLL) ? QPlainTextEdit::NoWrap
                                                                                : QPlainTextEdit::WidgetWidth);
        if (!(style & ES_AUTOHSCROLL))
            edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // textChanged also fires when text is set from code, so the parent hears of those changes
        // too.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
            NotifyParentCommand(edit, EN_UPDATE);
            NotifyParentCommand(edit, EN_CHANGE);
        });
        return AsNative(edit);
    }
    auto* edit = new QLineEdit;
    edit->setFrame(style & WS_BORDER);
    edit->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    if (style & (ES_UPPERCASE | ES_NUMBER))
        edit->setValidator(new CaseValidator(style & ES_UPPERCASE, style & ES_NUMBER, edit));
    // ES_CENTER wins when both it and ES_RIGHT are set.
    Qt::Alignment align = (style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    edit->setAlignment(align | Qt::AlignVCenter);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        NotifyParentCommand(edit, EN_UPDATE);
        NotifyParentCommand(edit, EN_CHANGE);
    });
    return AsNative(edit);
}

// The third argument is ignored.
void CEdit::SetSel(int start, int end, BOOL)
{
    if (auto* e = NativeOf<QLineEdit>(this)) {
        // A negative start clears the selection; a negative or too-large end selects to the end,
        // so for "hello", SetSel(1, -1) selects four characters from index 1.
        if (start < 0) {
            e->deselect();
            return;
        }
        int len = static_cast<int>(e->text().size());
        int to = end < 0 || end > len ? len : end;
        e->setSelection(start, to - start);
    } else if (auto* p = NativeOf<QPlainTextEdit>(this)) {
        QTextCursor c = p->textCursor();
        // The document counts its closing paragraph separator, so one less is the last position a
        // cursor can take.
        int len = p->document()->characterCount() - 1;
        c.setPosition(std::clamp(start, 0, len));
        c.setPosition(end < 0 ? len : std::clamp(end, 0, len), QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    // With nothing selected, both ends report the cursor position.
    if (auto* e = NativeOf<QLineEdit>(this)) {
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = e->selectionEnd();
        } else {
            start = end = e->cursorPosition();
        }
    } else if (auto* p = NativeOf<QPlainTextEdit>(this)) {
        start = p->textCursor().selectionStart();
        end = p->textCursor().selectionEnd();
    }
}

void CEdit::ReplaceSel(const char* text, BOOL)
{
    QString q = ToQ(text);
    if (auto* e = NativeOf<QLineEdit>(this))
        e->insert(q);
    else if (auto* p = NativeOf<QPlainTextEdit>(this))
        p->insertPlainText(q);
}

// Zero restores the 32767 default; a multiline control keeps no limit, and GetLimitText then
// returns 0.
void CEdit::SetLimitText(UINT max)
{
    if (auto* e = NativeOf<QLineEdit>(this))
        e->setMaxLength(max == 0 ? 32767 : static_cast<int>(max));
}

UINT CEdit::GetLimitText() const
{
    auto* e = NativeOf<QLineEdit>(this);
    return e ? static_cast<UINT>(e->maxLength()) : 0;
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* e = NativeOf<QLineEdit>(this))
        e->setReadOnly(readOnly);
    else if (auto* p = NativeOf<QPlainTextEdit>(this))
        p->setReadOnly(readOnly);
    else
        return FALSE;
    // Keeps the window's ES_READONLY style bit in step with the widget.
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    return TRUE;
}

BOOL CEdit::SetCueBanner(const char* cue, COLORREF colour)
{
    auto* e = NativeOf<QLineEdit>(this);
    if (!e)
        return FALSE;
    e->setPlaceholderText(ToQ(cue ? cue : ""));
    QPalette pal = e->palette();
    pal.setColor(QPalette::PlaceholderText, QColorFromRef(colour));
    e->setPalette(pal);
    return TRUE;
}

// Any nonzero character turns password echo on, but the widget's own echo character is shown, not
// this one.
void CEdit::SetPasswordChar(char ch)
{
    if (auto* e = NativeOf<QLineEdit>(this))
        e->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
}

// Counts paragraphs, so a wrapped paragraph counts as one line; a single-line control always
// reports one.
int CEdit::GetLineCount() const
{
    if (auto* p = NativeOf<QPlainTextEdit>(this))
        return p->document()->blockCount();
    return 1;
}

// Moves the vertical scroll bar by this many of its steps; the horizontal amount is ignored.
void CEdit::LineScroll(int lines, int)
{
    if (auto* p = NativeOf<QPlainTextEdit>(this))
        p->verticalScrollBar()->setValue(p->verticalScrollBar()->value() + lines);
}

void CEdit::Clear()
{
    int start = 0, end = 0;
    GetSel(start, end);
    // Removes the selection by replacing it with nothing; with no selection the text is left as it
    // is.
    if (start != end)
        ReplaceSel("");
}
