// The picture oracle of the chart tests: what a chart that lived through an
// event draws against what a chart opened afresh on the same data draws (same
// size, same view), counted in differing pixels per pane.
#pragma once

#include "platform/ui/Screenshot.h"

#include <algorithm>
#include <string>
#include <vector>

namespace charttest {

struct PaneBand {
    std::string name;
    CRect rect;
};

// Pixels that differ inside each band (clipped to both pictures); a picture
// of another size differs everywhere.
inline std::vector<int> DifferingPixels(const UiImage& lived, const UiImage& fresh, const std::vector<PaneBand>& bands)
{
    std::vector<int> counts;
    for (const PaneBand& band : bands) {
        const int right = std::min({static_cast<int>(band.rect.right), lived.width, fresh.width});
        const int bottom = std::min({static_cast<int>(band.rect.bottom), lived.height, fresh.height});
        int n = 0;
        for (int y = std::max(0, static_cast<int>(band.rect.top)); y < bottom; ++y)
            for (int x = std::max(0, static_cast<int>(band.rect.left)); x < right; ++x)
                n += lived.At(x, y) != fresh.At(x, y);
        if (lived.width != fresh.width || lived.height != fresh.height)
            n = std::max(n, band.rect.Width() * band.rect.Height());
        counts.push_back(n);
    }
    return counts;
}

// "VOL pane: 34113 pixels; ..." for every band that differs; empty when the
// pictures agree in every band.
inline std::string PictureDifference(const UiImage& lived, const UiImage& fresh, const std::vector<PaneBand>& bands)
{
    const std::vector<int> counts = DifferingPixels(lived, fresh, bands);
    std::string text;
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (counts[i] > 0)
            text += std::string(text.empty() ? "" : "; ") + bands[i].name + ": " + std::to_string(counts[i]) +
                    " pixels differ";
    return text;
}

} // namespace charttest
