/*
 * Draws a costly shape through a memo. Draw reads the box's pixels, then compares them with the
 * pixels seen before the last real drawing. When the pixels, the box and the key all match, it
 * blits back the saved result instead of calling the drawing. Read copies a box into a scratch
 * bitmap, which is kept while the box size stays the same. Draw keeps Before, After, Box, Key and
 * Valid between calls.
 */
#include "chart/PaintMemo.h"

CPaintMemo::~CPaintMemo()
{
    // The original bitmap is put back before the members are destroyed, so Scratch is not deleted
    // while it is still selected into ScratchDC.
    if (ScratchDC.GetSafeHdc() && ScratchOld)
        ScratchDC.SelectObject(ScratchOld);
}

bool CPaintMemo::Read(CDC* dc, const CRect& box, std::vector<DWORD>& pixels)
{
    const CSize size = box.Size();
    // The scratch DC and bitmap are rebuilt only when they are missing or the box size has
    // changed.
    if (!ScratchDC.GetSafeHdc() || ScratchSize != size) {
        if (ScratchDC.GetSafeHdc() && ScratchOld)
            ScratchDC.SelectObject(ScratchOld);
        ScratchDC.DeleteDC();
        Scratch.DeleteObject();
        ScratchOld = nullptr;
        if (!ScratchDC.CreateCompatibleDC(dc) || !Scratch.CreateCompatibleBitmap(dc, size.cx, size.cy))
            return false;
        ScratchOld = ScratchDC.SelectObject(&Scratch);
        ScratchSize = size;
    }
    if (!ScratchDC.BitBlt(0, 0, size.cx, size.cy, dc, box.left, box.top, SRCCOPY))
        return false;
    // The buffer holds four bytes per pixel, and the read counts only when GetBitmapBits copies
    // exactly that many bytes.
    pixels.resize(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy));
    const DWORD bytes = static_cast<DWORD>(pixels.size() * sizeof(DWORD));
    return Scratch.GetBitmapBits(bytes, pixels.data()) == bytes;
}

void CPaintMemo::Draw(CDC* dc, const CRect& wanted, std::uint64_t key, const std::function<void(CDC*)>& draw)
{
    // Only where nothing but the context's own edges clip the box: what a
    // clip leaves out would be put back too.
    CRect clip, box;
    if (dc->GetClipBox(&clip) != SIMPLEREGION || !box.IntersectRect(&wanted, &clip)) {
        Valid = false;
        draw(dc);
        return;
    }
    if (!Read(dc, box, Now)) {
        Valid = false;
        draw(dc);
        return;
    }
    if (Valid && box == Box && key == Key && Now == Before) {
        // The saved after-pixels are loaded into the scratch bitmap, which Read left selected at
        // the box's size.
        Scratch.SetBitmapBits(static_cast<DWORD>(After.size() * sizeof(DWORD)), After.data());
        dc->BitBlt(box.left, box.top, box.Width(), box.Height(), &ScratchDC, 0, 0, SRCCOPY);
        return;
    }
    draw(dc);
    // The pixels read before this drawing become Before. The old Before buffer goes to Now to be
    // reused.
    Before.swap(Now);
    // If reading the result fails, Valid stays false and the next call draws again.
    Valid = Read(dc, box, After);
    Box = box;
    Key = key;
}
