#include "platform/ui/Static.h"

#include "platform/ui/Controls.h"

#include <QLabel>

// Create registers the window under the STATIC class; CreateNativeWidget then turns its style bits
// into a word-wrapping or vertically centred QLabel.
BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "STATIC", text, style | WS_CHILD, rect, parent, id);
}

NativeWidget* CStatic::CreateNativeWidget(DWORD style)
{
    auto* label = new QLabel;
    // The low two style bits are read as one value: 0 left, 1 centre, 2 right, and 3 (both
    // SS_CENTER and SS_RIGHT set) falls to left.
    Qt::Alignment h = (style & 0x3) == SS_CENTER ? Qt::AlignHCenter : (style & 0x3) == SS_RIGHT ? Qt::AlignRight
                                                                                                : Qt::AlignLeft;
    label->setAlignment(h | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    label->setWordWrap(!(style & SS_CENTERIMAGE));
    return AsNative(label);
}
