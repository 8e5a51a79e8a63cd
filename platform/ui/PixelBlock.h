// Internal: pixel buffers of windows and memory bitmaps. A large one is
// carved from huge-page regions (platform/base/MappedMemory.h): its first
// drawing faults once per 2 MB instead of once per 4 KB page, which is most
// of what drawing into fresh pixels costs, and a buffer given back is kept
// for the next one.
#pragma once

#include <QImage>
#include <QSize>

// An RGB32 image of size whose pixels are as the block's last owner left
// them: the caller fills them or keeps track of what it never drew.
QImage UnfilledImage(QSize size);
