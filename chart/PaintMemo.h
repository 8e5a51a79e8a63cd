// What a costly drawing (an anti-aliased translucent shape) left in its box,
// kept with the pixels it found there: asked to draw again with the same key
// over the same pixels, it puts back the pixels it left instead of drawing.
// A drawing sets the same pixels over the same pixels, so what is put back is
// what drawing would set. For opaque pixels (a chart's, which start filled).
#pragma once

#include "platform/ui/Dc.h"

#include <cstdint>
#include <functional>
#include <vector>

class CPaintMemo {
public:
    CPaintMemo() = default;
    CPaintMemo(const CPaintMemo&) = delete;
    CPaintMemo& operator=(const CPaintMemo&) = delete;
    ~CPaintMemo();

    // Draws with draw, or puts back what it drew last time. Every pixel
    // draw may set lies in box (logical coordinates of dc).
    void Draw(CDC* dc, const CRect& box, std::uint64_t key, const std::function<void(CDC*)>& draw);

private:
    // The pixels of box of dc into Scratch and pixels; false when they
    // cannot be read.
    bool Read(CDC* dc, const CRect& box, std::vector<DWORD>& pixels);

    CRect Box;
    std::uint64_t Key = 0;
    bool Valid = false;
    std::vector<DWORD> Before;
    std::vector<DWORD> After;
    std::vector<DWORD> Now;
    CDC ScratchDC;
    CBitmap Scratch;
    CBitmap* ScratchOld = nullptr;
    CSize ScratchSize;
};
