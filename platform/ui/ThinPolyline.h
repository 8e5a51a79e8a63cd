// Internal: an open polyline of a one-pixel opaque solid pen without
// anti-aliasing, written straight into an image's pixels. A chart draws ten
// such lines of a few thousand points per frame; through the painter every
// pixel is read before it is written. The pixels set are exactly those the
// painter's raster engine sets for the same polyline with a flat cap: the
// same fixed-point stepping and the same joins (no pixel twice, no gap where
// the line turns).
#pragma once

#include <QImage>
#include <QPointF>
#include <QRegion>

// Draws the polyline through count points moved by offset (device pixels)
// with the opaque colour pixel (0xAARRGGBB). clip, when given, is where
// pixels may land (device coordinates). False, with nothing drawn, when the
// image's format is not a 32-bit one, a point lies outside the image or
// between pixels (the painter cuts and rounds those its own way) or the
// polyline is closed (its last point is its first), which the painter draws
// with other joins.
bool DrawThinPolyline(QImage& image, const QRegion* clip, QPointF offset, const QPointF* points, int count,
                      quint32 pixel);
