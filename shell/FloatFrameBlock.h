// The floating-frame block at the head of the frame layout file: version 1,
// the virtual-screen size it was written on and the floating frames.
#pragma once

#include "platform/base/CArchive.h"

// Stores the block, or reads it; false when a stored block holds frames that
// this program cannot restore (the rest of the file is then not read).
bool SerializeFloatFrames(CArchive& ar);
