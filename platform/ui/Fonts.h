// Font faces and sizes. The faces the program names are mapped once to the
// fonts this system has; sizes in points use 96 dots per inch, as the
// original screens did.
#pragma once

#include "platform/ui/WinGdi.h"

// Maps "Microsoft YaHei" and "SimSun" (and their Chinese names) to
// WenQuanYi Micro Hei, "Arial" to Liberation Sans and "Calibri" to Carlito.
// Called by UiInitialize; safe to call again.
WQUI_API void InstallFontSubstitutions();
// Tenths of a point -> pixels at 96 dots per inch.
WQUI_API int PointsToPixels(int pointSize10);
// The description of the font a fresh device context holds.
WQUI_API LOGFONT DefaultLogFont();
