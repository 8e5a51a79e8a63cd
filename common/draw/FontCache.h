// The fonts of the owner-drawn windows: one "Microsoft YaHei" font per size
// and weight, created on first use and shared until the process exits.
#pragma once

#include "platform/ui/GdiObjects.h"

// Size in tenths of a point, weight 100..900. Never null in practice; the
// caller never deletes the font.
CFont* GetAppFont(int pointSize10, int weight);
// The lookup itself; safe to call first as well.
CFont* GetCachedFont(int pointSize10, int weight);
