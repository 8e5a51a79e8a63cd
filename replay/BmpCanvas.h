// Small pictures drawn pixel by pixel into bitmap files, for the built-in
// bitmap resources of the replay windows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/ui/WinGdi.h"

// A 24-bit bottom-up device-independent bitmap file drawn pixel by pixel.
class BmpCanvas {
public:
    // Rows are padded to whole 4-byte words: width 26 gives 78 bytes, rounded to 80, and a 26 by
    // 24 canvas holds 54 + 80 * 24 = 1974 bytes.
    BmpCanvas(int width, int height, COLORREF background)
        : m_w(width), m_h(height), m_rowBytes((width * 3 + 3) & ~3),
          m_bytes(static_cast<std::size_t>(54 + m_rowBytes * height), 0)
    {
        // The file-size, pixel-offset, header-size, width and height fields are little-endian. A
        // positive height marks the rows as stored bottom-up.
        Put32(2, static_cast<std::uint32_t>(m_bytes.size()));
        Put32(10, 54);
        Put32(14, 40);
        Put32(18, static_cast<std::uint32_t>(width));
        Put32(22, static_cast<std::uint32_t>(height));
        m_bytes[0] = 'B';
        m_bytes[1] = 'M';
        // One colour plane at 24 bits per pixel. The zero-filled remaining header fields mean no
        // compression.
        m_bytes[26] = 1;
        m_bytes[28] = 24;
        Fill(0, 0, width, height, background);
    }
    void Pixel(int x, int y, COLORREF c)
    {
        // Points outside the canvas are dropped silently, so Fill may run past the edges.
        if (x < 0 || y < 0 || x >= m_w || y >= m_h)
            return;
        // y is flipped because the rows are stored bottom-up, and each pixel is written blue,
        // green, red.
        const std::size_t at = 54 + static_cast<std::size_t>((m_h - 1 - y) * m_rowBytes + x * 3);
        m_bytes[at] = GetBValue(c);
        m_bytes[at + 1] = GetGValue(c);
        m_bytes[at + 2] = GetRValue(c);
    }
    void Fill(int left, int top, int right, int bottom, COLORREF c)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Pixel(x, y, c);
    }
    // Moves the file bytes out, so call it last.
    std::vector<BYTE> Take() { return std::move(m_bytes); }

private:
    void Put32(int at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[static_cast<std::size_t>(at + i)] = static_cast<BYTE>(v >> (8 * i));
    }
    int m_w, m_h, m_rowBytes;
    std::vector<BYTE> m_bytes;
};
