// The colours, fonts and row metrics shared by the quote table's painter and
// its cell formatter.
#pragma once

#include <functional>

#include "platform/base/CString.h"
#include "platform/ui/GdiObjects.h"

// Where the grid fonts come from: the settings' grid Latin and Chinese fonts.
// The shell installs its settings reader here; until it does, the defaults
// of the settings are used (13-point "Calibri", 12-point "simsun").
using GridFontSource = std::function<void(LOGFONT& latin, LOGFONT& chinese)>;
void SetGridFontSource(GridFontSource source);

struct QG_Style {
    QG_Style() = default;
    QG_Style(const QG_Style&) = delete;
    QG_Style& operator=(const QG_Style&) = delete;

    // Recreates both fonts from the settings, sets the colours and recomputes
    // the unit width and the row height.
    void Init();

    COLORREF HeaderSeparatorColour = 0;
    COLORREF HeaderBackColour = 0;
    COLORREF SelectedFrameColour = 0;
    COLORREF BackColour = 0;
    COLORREF GridLineColour = 0;
    COLORREF HeaderTextColour = 0;
    int RowHeight = 0;
    COLORREF UpColour = 0;
    COLORREF DownColour = 0;
    COLORREF KeyTextColour = 0;
    COLORREF NeutralColour = 0;
    CFont LatinFont;
    CFont ChineseFont;
    // Counts the times Init found other fonts than before: a table whose
    // column widths were made at another count has widths for other fonts.
    int FontGeneration = 0;

private:
    LOGFONT m_latin{};
    LOGFONT m_chinese{};
};

// The width of text on the screen's device context, in font or, without
// one, in the context's own (system) font.
int ScreenTextWidth(const CString& text, CFont* font);

// The single style, built on first use; user-interface thread only.
QG_Style& GetGridStyle();
// The width of "8" in the Latin font times 1.5; column widths are multiples.
int GetGridUnitWidth(bool recompute);
