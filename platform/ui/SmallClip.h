// Internal: drawing clipped to a small rectangle of its own. The painter
// keeps, for every clip set on it, a table of spans as tall as the whole
// image, built the first time a glyph crosses the clip's edge; a text
// clipped to its own small rectangle paid for such a table on every call,
// more than for drawing the text. Drawn here, it goes instead on a small
// scratch image holding a copy of the rectangle's pixels, under a clip as
// small, and the pixels are copied back: the same pixels at a fraction of
// the cost.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>

class QPainter;

// Calls draw with a painter set up as source is (pen, font, hints,
// composition, direction), translated by origin (logical to device pixels)
// and clipped to area (device pixels), whose drawing lands in image, which
// source paints on. Returns false, with nothing drawn, where area is not a
// small rectangle inside image or image is not one to write into directly.
bool DrawInSmallClip(QImage& image, const QPainter& source, const QRect& area, QPoint origin,
                     const std::function<void(QPainter*)>& draw);
