// The floating-frame block at the head of the frame layout file: version 1,
// the virtual-screen size it was written on and the floating frames.
#pragma once

#include "platform/base/CArchive.h"

// Stores the block, or reads it and brings the frames back; false when the
// stored block could not be read as a whole.
bool SerializeFloatFrames(CArchive& ar);
// Destroys every floating frame: what a layout file that could not be read
// as a whole brought back is not kept.
void CloseAllFloatFrames();
