#include "platform/ui/GlyphPieces.h"

#include <QCoreApplication>
#include <QRawFont>
#include <QTextLayout>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

constexpr char16_t kFirstPiece = 0x20, kLastPiece = 0x7e;
constexpr int kPieceChars = kLastPiece - kFirstPiece + 1;
// Fonts whose pieces are kept; past that the tables start again.
constexpr std::size_t kPieceFonts = 32;

enum class Known : std::uint8_t { Unknown, Yes, No };

struct OnePiece {
    Known state = Known::Unknown;
    quint32 glyph = 0;
    qreal advance = 0;
};

// How two neighbours shape together: as apart but for a kerning of the
// first one's advance, or otherwise.
struct PiecePair {
    Known state = Known::Unknown;
    qreal kerning = 0;
};

// One font's characters and pairs as they were found to shape.
struct PieceTable {
    QRawFont raw;  // the font engine of the first character shaped
    qreal top = 0;  // the glyphs' y in their line, its ascent
    bool rawKnown = false;
    std::array<OnePiece, kPieceChars> chars{};
    std::vector<PiecePair> pairs = std::vector<PiecePair>(static_cast<std::size_t>(kPieceChars) * kPieceChars);
    // Chinese characters and punctuation, and pairs with them, as met.
    std::unordered_map<char16_t, OnePiece> wide;
    std::unordered_map<std::uint32_t, PiecePair> widePairs;

    OnePiece& Char(char16_t c) { return c <= kLastPiece ? chars[c - kFirstPiece] : wide[c]; }
    PiecePair& Pair(char16_t a, char16_t b)
    {
        if (a <= kLastPiece && b <= kLastPiece)
            return pairs[static_cast<std::size_t>(a - kFirstPiece) * kPieceChars + (b - kFirstPiece)];
        return widePairs[(static_cast<std::uint32_t>(a) << 16) | b];
    }
};

// Printable ASCII, and the Chinese characters, punctuation and full-width
// forms, which have no marks or joining of their own.
bool PieceChar(char16_t c)
{
    return (c >= kFirstPiece && c <= kLastPiece) || (c >= 0x3000 && c <= 0x303f) || (c >= 0x3400 && c <= 0x4dbf) ||
           (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xff01 && c <= 0xff5e);
}

struct PieceFontHash {
    std::size_t operator()(const QFont& f) const { return qHash(f); }
};

struct PieceTables {
    std::mutex mutex;
    std::unordered_map<QFont, std::unique_ptr<PieceTable>, PieceFontHash> fonts;
    // The font asked for last and its table: texts come in runs of one font.
    std::optional<QFont> lastFont;
    PieceTable* lastTable = nullptr;
    bool cleanupAdded = false;

    void Clear()
    {
        fonts.clear();
        lastFont.reset();
        lastTable = nullptr;
    }

    static PieceTables& Instance()
    {
        static PieceTables tables;
        return tables;
    }
};

// Fonts whose shaping spaces or changes letters as a whole text.
bool PiecesFit(const QFont& font)
{
    return font.letterSpacing() == 0 && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
}

// The one glyph run of text laid out as a kept text is, or none.
bool OneRun(const QFont& font, const QString& text, QGlyphRun& run, qreal& width, qreal& ascent)
{
    QTextLayout layout(text, font);
    LayOutOneLine(layout);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1)
        return false;
    run = runs.front();
    width = layout.lineAt(0).cursorToX(static_cast<int>(text.size()));
    ascent = layout.lineAt(0).ascent();
    return run.glyphIndexes().size() == text.size();
}

const OnePiece& Piece(const QFont& font, PieceTable& table, char16_t c)
{
    OnePiece& piece = table.Char(c);
    if (piece.state != Known::Unknown)
        return piece;
    piece.state = Known::No;
    QGlyphRun run;
    qreal width = 0, ascent = 0;
    if (!OneRun(font, QString(QChar(c)), run, width, ascent) || run.positions().front().x() != 0 ||
        run.positions().front().y() != ascent)
        return piece;
    if (!table.rawKnown) {
        table.raw = run.rawFont();
        table.top = ascent;
        table.rawKnown = true;
    }
    if (!(run.rawFont() == table.raw) || ascent != table.top)
        return piece;
    piece.glyph = run.glyphIndexes().front();
    piece.advance = width;
    piece.state = Known::Yes;
    return piece;
}

// Whether a and b shape together as apart, but for a kerning of a's advance.
bool PairFits(const QFont& font, PieceTable& table, char16_t a, char16_t b, qreal& kerning)
{
    PiecePair& pair = table.Pair(a, b);
    if (pair.state == Known::Unknown) {
        const OnePiece& first = table.Char(a);
        const OnePiece& second = table.Char(b);
        QGlyphRun run;
        qreal width = 0, ascent = 0;
        const bool same = OneRun(font, QString(QChar(a)) + QChar(b), run, width, ascent) &&
                          run.rawFont() == table.raw && ascent == table.top &&
                          run.glyphIndexes() == QList<quint32>{first.glyph, second.glyph} &&
                          run.positions().front() == QPointF(0, table.top) && run.positions().back().y() == table.top;
        pair.kerning = same ? run.positions().back().x() - first.advance : 0;
        pair.state = same && width == first.advance + pair.kerning + second.advance ? Known::Yes : Known::No;
    }
    kerning = pair.kerning;
    return pair.state == Known::Yes;
}

} // namespace

void LayOutOneLine(QTextLayout& layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e7);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

bool PutTogether(const QFont& font, const QString& text, GlyphPieces& out)
{
    if (text.isEmpty() || !PiecesFit(font))
        return false;
    // Kerning is applied as a pair alone shows it only in a text of
    // printable ASCII: next to Chinese the text is shaped as Chinese, which
    // a font may not kern.
    bool chinese = false;
    for (QChar c : text) {
        if (!PieceChar(c.unicode()))
            return false;
        chinese = chinese || c.unicode() > kLastPiece;
    }
    PieceTables& tables = PieceTables::Instance();
    std::lock_guard lock(tables.mutex);
    if (!tables.cleanupAdded) {
        // The raw fonts hold font engines, which must go before the
        // application's fonts do.
        tables.cleanupAdded = true;
        qAddPostRoutine([] {
            PieceTables& t = PieceTables::Instance();
            std::lock_guard lock(t.mutex);
            t.Clear();
            t.cleanupAdded = false;
        });
    }
    if (!tables.lastTable || !(font == *tables.lastFont)) {
        auto it = tables.fonts.find(font);
        if (it == tables.fonts.end()) {
            if (tables.fonts.size() >= kPieceFonts)
                tables.Clear();
            it = tables.fonts.emplace(font, std::make_unique<PieceTable>()).first;
        }
        tables.lastFont = font;
        tables.lastTable = it->second.get();
    }
    PieceTable& table = *tables.lastTable;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0;
    char16_t before = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const OnePiece& piece = Piece(font, table, u);
        if (piece.state != Known::Yes)
            return false;
        if (before) {
            qreal kerning = 0;
            if (!PairFits(font, table, before, u, kerning) || (chinese && kerning != 0))
                return false;
            x += kerning;
        }
        glyphs.push_back(piece.glyph);
        positions.push_back(QPointF(x, table.top));
        x += piece.advance;
        before = u;
    }
    out.run = QGlyphRun();
    out.run.setRawFont(table.raw);
    out.run.setGlyphIndexes(glyphs);
    out.run.setPositions(positions);
    out.width = x;
    out.ascent = table.top;
    return true;
}
