// Internal: texts shaped once and kept. A chart paints the same labels and
// the values under the cursor on every paint, and measures most of them as
// well; shaping (finding the glyphs and their places) was the larger part of
// drawing a text. A text is measured and drawn from one shaping. Only a text
// whose glyph places depend on nothing but the text and a pixel-sized font is
// kept; any other is shaped anew. The most recently used few hundred are kept.
#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

#include <functional>

class QPainter;

// The width of text in font, as QFontMetrics(font).horizontalAdvance gives it.
int ShapedTextWidth(const QFont& font, const QString& text);

// Where a shaped text goes: given its width, returns the left end of its
// baseline. Called once, before anything is drawn; it may paint a background.
using PlaceShapedText = std::function<QPointF(int width)>;

// Draws text in font where place puts it, as the painter's drawText(origin,
// text) does with font set; the pen is the painter's. Returns false, with
// nothing drawn and place not called, where the text is not one to keep or
// the painter turns or scales it (the caller draws it itself).
bool DrawShapedText(QPainter* painter, const QFont& font, const QString& text, const PlaceShapedText& place);

// Draws text with the left end of its baseline at origin (see above).
bool DrawShapedText(QPainter* painter, const QFont& font, QPointF origin, const QString& text);

// The height and ascent of a line in font, as QFontMetrics gives them.
struct LineMetrics {
    int height = 0;
    int ascent = 0;
};
LineMetrics FontLineMetrics(const QFont& font);

// How many shaped texts are kept (for tests).
int ShapedTextsKept();
