/*
 * Builds the annotation rows' small bitmaps in memory with BmpCanvas and registers them, with the
 * tip window's dialog template, under fixed ids exactly once per process. Each bitmap is a strip
 * of equal frames laid side by side, and frame n starts at n times the frame width. The drawing
 * code picks a frame by that x offset.
 */
#include "replay/BiaoZhuResources.h"

#include <mutex>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinGdi.h"
#include "replay/BmpCanvas.h"

namespace {

constexpr COLORREF kPanel = RGB(30, 41, 61);

// A microphone; the second frame lit while recording.
std::vector<BYTE> VoiceButton()
{
    BmpCanvas bmp(52, 24, kPanel);
    for (int frame = 0; frame < 2; ++frame) {
        // Two 26 px frames in a 52 px strip. The second frame differs only in colour.
        const int ox = frame * 26;
        const COLORREF c = frame == 0 ? RGB(160, 180, 200) : RGB(240, 90, 80);
        bmp.Fill(ox + 10, 3, ox + 16, 14, c);
        for (int x = 7; x < 19; ++x)
            bmp.Pixel(ox + x, 16, c);
        bmp.Fill(ox + 7, 12, ox + 8, 16, c);
        bmp.Fill(ox + 18, 12, ox + 19, 16, c);
        bmp.Fill(ox + 12, 17, ox + 14, 20, c);
        bmp.Fill(ox + 8, 20, ox + 18, 21, c);
    }
    return bmp.Take();
}

// A cross in a ring; brighter when hovered.
std::vector<BYTE> DeleteMark()
{
    BmpCanvas bmp(48, 24, RGB(28, 36, 47));
    for (int frame = 0; frame < 2; ++frame) {
        const int ox = frame * 24;
        const COLORREF c = frame == 0 ? RGB(110, 125, 140) : RGB(230, 90, 80);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // Squared distance from the frame centre (12, 12). Keeping 64 to 81 draws a ring
                // between radius 8 and 9.
                const int d = (x - 12) * (x - 12) + (y - 12) * (y - 12);
                if (d <= 81 && d >= 64)
                    bmp.Pixel(ox + x, y, c);
            }
        // Two diagonals of nine single pixels, (8,8) to (16,16) and (16,8) to (8,16), form the
        // cross inside the ring.
        for (int i = 0; i < 9; ++i) {
            bmp.Fill(ox + 8 + i, 8 + i, ox + 9 + i, 9 + i, c);
            bmp.Fill(ox + 16 - i, 8 + i, ox + 17 - i, 9 + i, c);
        }
    }
    return bmp.Take();
}

// A speaker with one, two or three waves.
std::vector<BYTE> Speaker()
{
    BmpCanvas bmp(48, 16, RGB(42, 78, 102));
    const COLORREF c = RGB(200, 220, 235);
    for (int frame = 0; frame < 3; ++frame) {
        const int ox = frame * 16;
        bmp.Fill(ox + 1, 6, ox + 4, 10, c);
        for (int i = 0; i < 4; ++i)
            bmp.Fill(ox + 4 + i, 5 - i, ox + 5 + i, 11 + i, c);
        // Frame k draws k+1 waves, each one 2 px further right and 2 px taller than the last.
        for (int wave = 0; wave <= frame; ++wave) {
            const int x = ox + 10 + wave * 2;
            bmp.Fill(x, 6 - wave, x + 1, 10 + wave, c);
        }
    }
    return bmp.Take();
}

} // namespace

void EnsureBiaoZhuResources()
{
    static std::once_flag once;
    // call_once makes concurrent first callers wait, and registration runs only once however many
    // rows, editors and tips call this.
    std::call_once(once, [] {
        RegisterBinaryResource("BITMAP", IDB_BZ_VOICE_BUTTON, VoiceButton());
        RegisterBinaryResource("BITMAP", IDB_BZ_DELETE, DeleteMark());
        RegisterBinaryResource("BITMAP", IDB_BZ_SPEAKER, Speaker());
        DialogTemplate tip;
        tip.id = IDD_BIAOZHU_TIP;
        tip.cx = 133;
        tip.cy = 60;
        tip.style = WS_POPUP;
        tip.exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        RegisterDialogTemplate(tip);
    });
}
