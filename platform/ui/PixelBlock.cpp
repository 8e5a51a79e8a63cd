/*
 * Allocates RGB32 pixel buffers. Small ones come from QImage's own allocation. Large ones come
 * from a huge-page block wrapped in a QImage whose cleanup callback gives the block back, with the
 * PixelBlock holding the pointer and size that callback needs.
 */
#include "platform/ui/PixelBlock.h"

#include "platform/base/MappedMemory.h"

#include <cstddef>

namespace {

struct PixelBlock {
    void* Bits = nullptr;
    std::size_t Bytes = 0;
};

void GiveBackPixels(void* info)
{
    auto* block = static_cast<PixelBlock*>(info);
    GiveHugePageBlock(block->Bits, block->Bytes);
    delete block;
}

}  // namespace

QImage UnfilledImage(QSize size)
{
    // An empty or negative size becomes at least 1x1.
    size = size.expandedTo(QSize(1, 1));
    // Four bytes per pixel: 800x600 gives 3200-byte lines and 1,920,000 bytes in all.
    const qsizetype line = static_cast<qsizetype>(size.width()) * 4;
    const std::size_t bytes = static_cast<std::size_t>(line) * static_cast<std::size_t>(size.height());
    if (bytes < kMappedFromBytes)
        return QImage(size, QImage::Format_RGB32);
    void* bits = TakeHugePageBlock(bytes);
    // If no block is available, the image falls back to an ordinary allocation.
    if (!bits)
        return QImage(size, QImage::Format_RGB32);
    return QImage(static_cast<uchar*>(bits), size.width(), size.height(), line, QImage::Format_RGB32, &GiveBackPixels,
                  new PixelBlock{bits, bytes});
}
