/*
 * Draws the user centre's three 36-by-36 menu icons in code and registers them as BITMAP resources
 * under their ids, once per process.
 */
#include "replay/UserCenterResources.h"

#include <mutex>

#include "platform/ui/Resources.h"
#include "replay/BmpCanvas.h"

namespace {

// DrawTransparentBitmap leaves out this colour.
constexpr COLORREF kClear = RGB(33, 43, 57);
constexpr COLORREF kInk = RGB(120, 170, 230);

std::vector<BYTE> Profile()
{
    BmpCanvas bmp(36, 36, kClear);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            const int head = (x - 18) * (x - 18) + (y - 11) * (y - 11);
            const int body = (x - 18) * (x - 18) + (y - 34) * (y - 34);
            // Draws a head circle of radius 7 at (18,11) and a shoulder circle of radius 14 at
            // (18,34), cut off at row 33.
            if (head <= 49 || (body <= 196 && y < 33))
                bmp.Pixel(x, y, kInk);
        }
    return bmp.Take();
}

std::vector<BYTE> Orders()
{
    BmpCanvas bmp(36, 36, kClear);
    bmp.Fill(8, 4, 28, 32, kInk);
    // Clearing the inner box leaves a two-pixel frame; the text lines go at rows 10, 15, 20 and
    // 25.
    bmp.Fill(10, 6, 26, 30, kClear);
    for (int y = 10; y < 28; y += 5)
        bmp.Fill(12, y, 24, y + 2, kInk);
    return bmp.Take();
}

std::vector<BYTE> Accounts()
{
    BmpCanvas bmp(36, 36, kClear);
    bmp.Fill(4, 28, 32, 30, kInk);
    const int heights[4] = {8, 14, 10, 20};
    // Four bars stand 7 pixels apart on the base line at row 28, with heights 8, 14, 10 and 20.
    for (int i = 0; i < 4; ++i)
        bmp.Fill(7 + i * 7, 28 - heights[i], 11 + i * 7, 28, kInk);
    return bmp.Take();
}

} // namespace

void EnsureUserCenterResources()
{
    static std::once_flag once;
    // Every view's constructor calls this; call_once registers the bitmaps only the first time,
    // even from several threads.
    std::call_once(once, [] {
        RegisterBinaryResource("BITMAP", IDB_UC_PROFILE, Profile());
        RegisterBinaryResource("BITMAP", IDB_UC_ORDERS, Orders());
        RegisterBinaryResource("BITMAP", IDB_UC_ACCOUNTS, Accounts());
    });
}
