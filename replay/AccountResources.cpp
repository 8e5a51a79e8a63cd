/*
 * Draws the account page's pictures in memory and registers them as bitmap resources under the
 * header's ids. TableImages lays five 20-pixel images side by side in one 100 x 20 strip, on a
 * white background. Each box is drawn by Box and ticked by Tick at its x offset. EmptyPicture
 * draws the picture for the page without accounts. EnsureAccountResources must run before either
 * id is loaded; call_once registers each picture once, even under repeated or concurrent calls.
 */
#include "replay/AccountResources.h"

#include <mutex>

#include "platform/ui/Resources.h"
#include "replay/BmpCanvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The fill sits one pixel inside the frame on each side, which leaves a one-pixel border, and both
// start 3 pixels in from the cell's corner.
void Box(BmpCanvas& bmp, int ox, COLORREF frame, COLORREF fill)
{
    bmp.Fill(ox + 3, 3, ox + 17, 17, frame);
    bmp.Fill(ox + 4, 4, ox + 16, 16, fill);
}

// A check mark built from 2 x 2 squares: three stepping down-right from (6, 9), then five stepping
// up-right from (9, 10) to (13, 6), all relative to the cell's offset.
void Tick(BmpCanvas& bmp, int ox, COLORREF c)
{
    for (int i = 0; i < 3; ++i)
        bmp.Fill(ox + 6 + i, 9 + i, ox + 8 + i, 11 + i, c);
    for (int i = 0; i < 5; ++i)
        bmp.Fill(ox + 9 + i, 11 - i - 1, ox + 11 + i, 13 - i - 1, c);
}

std::vector<BYTE> TableImages()
{
    BmpCanvas bmp(100, 20, kWhite);
    const COLORREF frame = RGB(90, 120, 150), fill = RGB(20, 28, 38), tick = RGB(240, 200, 40);
    Box(bmp, 0, frame, fill);
    Tick(bmp, 0, tick);
    Box(bmp, 20, frame, fill);
    Box(bmp, 40, frame, fill);
    Tick(bmp, 40, tick);
    // The check-all box while not every row is ticked: empty.
    Box(bmp, 60, frame, fill);
    // The annotation mark: a small note with lines.
    bmp.Fill(84, 3, 96, 17, RGB(230, 180, 60));
    for (int y = 6; y < 16; y += 3)
        bmp.Fill(86, y, 94, y + 1, RGB(60, 40, 10));
    return bmp.Take();
}

std::vector<BYTE> EmptyPicture()
{
    BmpCanvas bmp(160, 110, RGB(33, 43, 57));
    // A chart card with a rising line and a plus badge.
    bmp.Fill(20, 20, 130, 95, RGB(48, 73, 105));
    bmp.Fill(24, 24, 126, 91, RGB(28, 40, 58));
    for (int x = 30; x < 120; ++x) {
        // A line that rises 45 pixels over 90 columns, from y 80 at x 30, shifted 3 pixels down or
        // up in alternate 10-column bands. At x 75: (75 - 30) * 45 / 90 = 22, and 75 / 10 = 7 is
        // odd, so y = 80 - 22 + 3 = 61.
        const int y = 80 - (x - 30) * 45 / 90 + ((x / 10) % 2 ? 3 : -3);
        bmp.Fill(x, y, x + 1, y + 3, RGB(240, 200, 60));
    }
    // The blue badge, with a white plus made of a vertical and a horizontal bar crossing.
    bmp.Fill(115, 60, 150, 95, RGB(0, 120, 215));
    bmp.Fill(130, 66, 135, 89, kWhite);
    bmp.Fill(121, 75, 144, 80, kWhite);
    return bmp.Take();
}

} // namespace

void EnsureAccountResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterBinaryResource("BITMAP", IDB_ACCOUNT_TABLE_IMAGES, TableImages());
        RegisterBinaryResource("BITMAP", IDB_ACCOUNT_EMPTY, EmptyPicture());
    });
}
