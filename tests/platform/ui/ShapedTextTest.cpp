// A text drawn or measured from its kept shaping must come out exactly as
// the painter and the font metrics give it when they shape it themselves,
// and the kept shapings stay bounded.
#include "platform/ui/ShapedText.h"
#include "platform/ui/GlyphPieces.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

QFont PixelFont(const char* family, int pixels, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

QImage Drawn(const QFont& font, QPointF origin, const QString& text, bool kept)
{
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(QColor(230, 200, 40));
    if (!kept)
        p.drawText(origin, text);
    else
        EXPECT_TRUE(DrawShapedText(&p, font, origin, text)) << text.toStdString();
    return image;
}

TEST(ShapedText, DrawsAndMeasuresAsThePainterAndMetricsDo)
{
    const QFont fonts[] = {PixelFont("SimSun", 12), PixelFont("SimSun", 14, true), PixelFont("Sans", 13)};
    const QString texts[] = {
        QStringLiteral("MA5:68647  "),   QStringLiteral("-367.44"),    QStringLiteral("成交:70528  "),
        QStringLiteral(" 日线 (反转)"), QStringLiteral("AVWAfi ff"),  QStringLiteral("0.61%"),
        QStringLiteral("沪铜2501 Tj"),  QStringLiteral("x"),          QStringLiteral("Staff  "),
        QStringLiteral("of"),
    };
    // Whole and half pixels, as left, centred and right-aligned texts land.
    const QPointF origins[] = {QPointF(4, 20), QPointF(10.5, 25), QPointF(-3, 30)};
    for (const QFont& font : fonts)
        for (const QString& text : texts) {
            EXPECT_EQ(ShapedTextWidth(font, text), QFontMetrics(font).horizontalAdvance(text)) << text.toStdString();
            for (QPointF origin : origins)
                EXPECT_EQ(Drawn(font, origin, text, true), Drawn(font, origin, text, false))
                    << text.toStdString() << " at " << origin.x();
        }
}

// Texts of printable ASCII and Chinese are put together from their
// characters' glyphs where every pair of neighbours shapes as the two apart:
// over random texts (kerned pairs such as "AV", "Te" and "11", ligatures
// such as "fi", Chinese in fonts with and without it, a combining accent)
// in several fonts, at whole, half and odd fractional places, the pixels and
// widths are the painter's and the metrics' own.
TEST(ShapedText, TextsPutTogetherFromGlyphsDrawAsThePainterDoes)
{
    const QFont fonts[] = {PixelFont("SimSun", 12), PixelFont("Arial", 14), PixelFont("Sans", 13, true),
                           PixelFont("Serif", 11), PixelFont("Microsoft YaHei", 12), PixelFont("WenQuanYi Micro Hei", 13)};
    const QString often = QStringLiteral("0123456789.-+%: ,"), rest = QStringLiteral("AVTeLfiyo1W.rP()/");
    std::mt19937 random(2027);
    int together = 0, drawn = 0, chineseTogether = 0;
    for (const QFont& font : fonts)
        for (int k = 0; k < 150; ++k) {
            QString text;
            const int length = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < length; ++i) {
                const QString& from = random() % 3 ? often : rest;
                text += from[static_cast<qsizetype>(random() % from.size())];
            }
            if (random() % 3 == 0) {
                // Chinese characters and punctuation, and now and then a
                // character from beyond them (shaped whole).
                const QString wide = QString::fromUtf16(u"成交持仓涨跌：，（）。、日线");
                const QString other = QString::fromUtf16(u"éД\u0301");
                const QString& from = random() % 6 ? wide : other;
                text.insert(static_cast<qsizetype>(random() % text.size()),
                            from[static_cast<qsizetype>(random() % from.size())]);
            }
            GlyphPieces pieces;
            const bool putTogether = PutTogether(font, text, pieces);
            together += putTogether ? 1 : 0;
            chineseTogether += putTogether && std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7f; });
            ++drawn;
            EXPECT_EQ(ShapedTextWidth(font, text), QFontMetrics(font).horizontalAdvance(text)) << text.toStdString();
            const QPointF origin(static_cast<int>(random() % 40) + static_cast<int>(random() % 64) / 64.0,
                                 20 + static_cast<int>(random() % 4) / 2.0);
            EXPECT_EQ(Drawn(font, origin, text, true), Drawn(font, origin, text, false))
                << text.toStdString() << " at " << origin.x() << "," << origin.y();
        }
    // Most of them went the quick way, so that it is what was checked.
    EXPECT_GT(together, drawn / 2);
    EXPECT_GT(chineseTogether, 20);
}

// Line metrics remembered for the fonts met last are the metrics' own, for
// fonts asked for in any order, more of them than are remembered, equal
// fonts made apart among them.
TEST(ShapedText, LineMetricsAreTheFontMetricsOwn)
{
    std::vector<QFont> fonts;
    for (const char* family : {"SimSun", "Arial", "Sans", "Serif"})
        for (int pixels : {11, 14})
            fonts.push_back(PixelFont(family, pixels, pixels == 14));
    QFont pointSized(QStringLiteral("Sans"));
    pointSized.setPointSize(10);
    fonts.push_back(pointSized);
    std::mt19937 random(7);
    for (int k = 0; k < 200; ++k) {
        const QFont font = random() % 2 ? fonts[random() % fonts.size()]
                                        : PixelFont(random() % 2 ? "Arial" : "SimSun", random() % 2 ? 11 : 14);
        const LineMetrics line = FontLineMetrics(font);
        const QFontMetrics metrics(font);
        EXPECT_EQ(line.height, metrics.height()) << font.family().toStdString() << " " << font.pixelSize();
        EXPECT_EQ(line.ascent, metrics.ascent()) << font.family().toStdString() << " " << font.pixelSize();
    }
}

TEST(ShapedText, TextsItCannotKeepAreLeftToThePainter)
{
    QFont underlined = PixelFont("SimSun", 12);
    underlined.setUnderline(true);
    QFont pointSized(QStringLiteral("SimSun"));
    pointSized.setPointSize(10);
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    EXPECT_FALSE(DrawShapedText(&p, underlined, QPointF(0, 10), QStringLiteral("ab")));
    EXPECT_FALSE(DrawShapedText(&p, pointSized, QPointF(0, 10), QStringLiteral("ab")));
    EXPECT_FALSE(DrawShapedText(&p, PixelFont("SimSun", 12), QPointF(0, 10), QStringLiteral("a\tb")));
    p.rotate(30);
    EXPECT_FALSE(DrawShapedText(&p, PixelFont("SimSun", 12), QPointF(0, 10), QStringLiteral("ab")));
    // Measured all the same, as the metrics measure them.
    EXPECT_EQ(ShapedTextWidth(underlined, QStringLiteral("a\tb")),
              QFontMetrics(underlined).horizontalAdvance(QStringLiteral("a\tb")));
}

TEST(ShapedText, KeepsABoundedNumberOfTexts)
{
    const QFont font = PixelFont("SimSun", 12);
    for (int i = 0; i < 3000; ++i)
        ShapedTextWidth(font, QString::number(i * 7.31, 'f', 2));
    EXPECT_GT(ShapedTextsKept(), 100);
    EXPECT_LE(ShapedTextsKept(), 512);
}

} // namespace
