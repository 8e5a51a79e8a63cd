#include "platform/ui/ShapedText.h"

#include "platform/ui/GlyphPieces.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace {

constexpr std::size_t kKept = 512;

struct Key {
    QFont font;
    QString text;
    std::size_t fontHash = 0;  // qHash(font)
    bool operator==(const Key& other) const { return text == other.text && font == other.font; }
};

struct KeyHash {
    std::size_t operator()(const Key& k) const { return qHash(k.text, k.fontHash); }
};

struct Shaped {
    int width = 0;
    qreal ascent = 0;
    std::shared_ptr<QTextLayout> layout;  // one line at (0, 0), its shaping kept
    QGlyphRun pieces;                     // or, without a layout, its glyphs put together
};

// Glyph places that depend only on the text and a pixel-sized font: no
// controls, tabs or line breaks, nothing written right to left, no
// decoration drawn apart from the glyphs.
bool Keepable(const QFont& font, const QString& text)
{
    if (font.pixelSize() <= 0 || font.underline() || font.strikeOut() || font.overline() || text.isEmpty())
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0xa0) || u == 0xad || (u >= 0x2028 && u <= 0x202e) ||
            (u >= 0x2066 && u <= 0x2069))
            return false;
        if (u >= 0x0590) {
            const QChar::Direction dir = c.direction();
            if (dir == QChar::DirR || dir == QChar::DirAL || dir == QChar::DirAN)
                return false;
        }
    }
    return true;
}

Shaped Shape(const QFont& font, const QString& text)
{
    Shaped shaped;
    if (GlyphPieces pieces; PutTogether(font, text, pieces)) {
        shaped.width = qRound(pieces.width);
        shaped.ascent = pieces.ascent;
        shaped.pieces = std::move(pieces.run);
        return shaped;
    }
    shaped.layout = std::make_shared<QTextLayout>(text, font);
    QTextLayout& layout = *shaped.layout;
    LayOutOneLine(layout);
    const QTextLine line = layout.lineAt(0);
    // Where a cursor after the last character stands is the sum of the
    // advances, as the metrics measure; the line's own width adds the
    // overhang of a last glyph such as 'f'.
    shaped.width = qRound(line.cursorToX(static_cast<int>(text.size())));
    shaped.ascent = line.ascent();
    return shaped;
}

class Cache {
public:
    // Calls use with the shaping of text in font, shaped now where it is
    // not kept. A layout is not to be drawn from two threads at once, so use
    // runs under the lock.
    template <typename Use>
    auto With(const QFont& font, const QString& text, Use use)
    {
        std::lock_guard lock(mutex_);
        Key key{font, text, FontOf(font).hash};
        if (auto it = index_.find(key); it != index_.end()) {
            order_.splice(order_.begin(), order_, it->second);
            return use(it->second->second);
        }
        AddCleanup();
        order_.emplace_front(key, Shape(font, text));
        index_.emplace(std::move(key), order_.begin());
        if (order_.size() > kKept) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        return use(order_.front().second);
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        index_.clear();
        order_.clear();
        for (FontMemo& memo : fonts_)
            memo = FontMemo();
        cleanupAdded_ = false;
    }
    // The line metrics of font, as QFontMetrics gives them.
    LineMetrics Line(const QFont& font)
    {
        std::lock_guard lock(mutex_);
        AddCleanup();
        FontMemo& memo = FontOf(font);
        if (memo.height < 0) {
            const QFontMetrics metrics(font);
            memo.height = metrics.height();
            memo.ascent = metrics.ascent();
        }
        return {memo.height, memo.ascent};
    }
    int Size()
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(order_.size());
    }
    static Cache& Instance()
    {
        static Cache cache;
        return cache;
    }

private:
    void AddCleanup()
    {
        if (!cleanupAdded_) {
            // The layouts and fonts kept hold font engines, which must go
            // before the application's fonts do.
            cleanupAdded_ = true;
            qAddPostRoutine([] { Instance().Clear(); });
        }
    }

    using Entry = std::pair<Key, Shaped>;
    std::mutex mutex_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    // The fonts met last, with their hash and line metrics: a paint draws in
    // a few fonts over and over, and hashing a font or finding its metrics
    // takes longer than comparing it with these.
    struct FontMemo {
        std::optional<QFont> font;
        std::size_t hash = 0;
        int height = -1;  // not yet known
        int ascent = 0;
    };
    std::array<FontMemo, 4> fonts_;
    std::size_t nextFont_ = 0;

    FontMemo& FontOf(const QFont& font)
    {
        for (FontMemo& memo : fonts_)
            if (memo.font && *memo.font == font)
                return memo;
        FontMemo& memo = fonts_[nextFont_];
        nextFont_ = (nextFont_ + 1) % fonts_.size();
        memo = FontMemo();
        memo.font = font;
        memo.hash = qHash(font);
        return memo;
    }

    bool cleanupAdded_ = false;
};

} // namespace

int ShapedTextWidth(const QFont& font, const QString& text)
{
    if (!Keepable(font, text))
        return QFontMetrics(font).horizontalAdvance(text);
    return Cache::Instance().With(font, text, [](const Shaped& s) { return s.width; });
}

bool DrawShapedText(QPainter* painter, const QFont& font, const QString& text, const PlaceShapedText& place)
{
    // A kept text has nothing written right to left, so it reads left to
    // right where the painter leaves the direction to the text.
    if (!Keepable(font, text) || painter->layoutDirection() == Qt::RightToLeft ||
        painter->transform().type() > QTransform::TxTranslate)
        return false;
    Cache::Instance().With(font, text, [&](const Shaped& s) {
        const QPointF origin = place(s.width);
        const QPointF top(origin.x(), origin.y() - s.ascent);
        if (s.layout)
            s.layout->draw(painter, top);
        else
            painter->drawGlyphRun(top, s.pieces);
    });
    return true;
}

bool DrawShapedText(QPainter* painter, const QFont& font, QPointF origin, const QString& text)
{
    return DrawShapedText(painter, font, text, [origin](int) { return origin; });
}

LineMetrics FontLineMetrics(const QFont& font)
{
    if (font.pixelSize() <= 0) {
        const QFontMetrics metrics(font);
        return {metrics.height(), metrics.ascent()};
    }
    return Cache::Instance().Line(font);
}

int ShapedTextsKept()
{
    return Cache::Instance().Size();
}
