// The dock window that frames a chart pane. Its window text is the caption
// shown in its title area, a strip of TitleHeight pixels along its top (0:
// the window has no title area).
#pragma once

#include "platform/ui/Wnd.h"

class CDockBaseWnd : public CWnd {
public:
    // Takes the text as the window's caption and repaints the title area, or
    // the whole window when it has none.
    void SetCaption(const char* text);
    CRect TitleRect() const;

    int TitleHeight = 0;

protected:
    void OnPaint() override;
};
