#include "platform/ui/FontDialog.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/GdiData.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"

#include <QFontDialog>
#include <QFontInfo>

#include <cstring>

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CDC*, CWnd* parent)
    : m_font(initial ? *initial : DefaultLogFont()), m_parent(parent)
{
    m_cf.Flags = flags;
}

INT_PTR CFontDialog::DoModal()
{
    CWnd* parent = m_parent ? m_parent : AfxGetMainWnd();
    bool ok = false;
    // The dialog lists the installed families: a face that the font
    // substitutions stand in for ("Calibri") shows as the family drawn in its
    // place, at its size in points, and keeps its own name when the user
    // leaves the family as it is.
    QFont start = QFontFromLogFont(m_font);
    const QString shownFamily = QFontInfo(start).family();
    if (start.pixelSize() > 0)
        start.setPointSizeF(start.pixelSize() * 72.0 / 96.0);
    start.setFamily(shownFamily);
    // The dialog looks the font's style up among the family's styles by
    // name: the name it would make of the weight and slant is translated
    // with the toolkit ("粗体"), the family's own names are not ("Bold").
    start.setStyleName(QFontInfo(start).styleName());
    QFont chosen = QFontDialog::getFont(&ok, start, WidgetOf(parent ? parent->m_hWnd : nullptr));
    if (!ok)
        return IDCANCEL;
    LOGFONT lf = m_font;
    CString face = chosen.family() == shownFamily ? CString(m_font.lfFaceName) : FromQ(chosen.family());
    std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    std::strncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize()
                                        : static_cast<int>(chosen.pointSizeF() * 96.0 / 72.0 + 0.5);
    lf.lfHeight = -pixels;
    lf.lfWeight = chosen.weight();
    lf.lfItalic = chosen.italic();
    lf.lfUnderline = chosen.underline();
    lf.lfStrikeOut = chosen.strikeOut();
    m_font = lf;
    return IDOK;
}

void CFontDialog::GetCurrentFont(LOGFONT* font) const
{
    if (font)
        *font = m_font;
}

CString CFontDialog::GetFaceName() const
{
    return CString(m_font.lfFaceName);
}

int CFontDialog::GetSize() const
{
    return MulDiv(m_font.lfHeight < 0 ? -m_font.lfHeight : m_font.lfHeight, 720, 96);
}
