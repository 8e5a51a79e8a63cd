// Internal: a text put together from the glyphs of its characters instead of
// being shaped whole. The values a chart shows under the cursor are new texts
// on nearly every move, and shaping them was the larger part of drawing them.
// A text of printable ASCII, Chinese characters and punctuation in a font is
// put together from each character's glyph and advance, shaped once, where
// every pair of neighbours in it shapes together as the two apart but for a
// kerning of the first one's advance (no ligature, one font): the same
// glyphs at the same places as the whole text shaped. Each character and each pair is shaped once per font
// and its answer kept.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>

class QTextLayout;

// Lays out layout's text as one line at (0, 0), left to right, unwrapped,
// trailing spaces included: how a kept text is shaped.
void LayOutOneLine(QTextLayout& layout);

struct GlyphPieces {
    QGlyphRun run;    // the glyphs, placed with the line's top at y = 0
    qreal width = 0;  // the sum of the advances: where a cursor after the text stands
    qreal ascent = 0;
};

// The text in font put together from its characters' glyphs; false where it
// cannot be (another character, one that another font draws, a pair that
// shapes otherwise together, a font that spaces or changes letters).
bool PutTogether(const QFont& font, const QString& text, GlyphPieces& out);
