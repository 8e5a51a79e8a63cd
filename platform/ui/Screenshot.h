// Renders any window (with its children) into an ARGB32 image, for tests and
// review pictures. Pixels outside the window region are transparent.
#pragma once

#include "platform/ui/UiApi.h"

#include <cstdint>
#include <vector>

struct UiImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;   // 0xAARRGGBB, row by row

    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    COLORREF ColorAt(int x, int y) const
    {
        std::uint32_t p = At(x, y);
        return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    }
    BYTE AlphaAt(int x, int y) const { return static_cast<BYTE>(At(x, y) >> 24); }
};

// Paints what is pending first; an empty image for an unknown window.
WQUI_API UiImage GrabWindow(HWND wnd);
// PNG file on a GBK path.
WQUI_API bool SaveImagePng(const UiImage& image, const char* path);
WQUI_API bool SaveWindowPng(HWND wnd, const char* path);
