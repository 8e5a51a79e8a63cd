// Drawing under a small clip through the scratch images lands exactly as the
// painter draws under the same clip, on each kind of image, one after the
// other, as the scratch images grow.
#include "platform/ui/SmallClip.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>

namespace {

// Stripes 6 pixels wide whose colour and alpha change from one to the next (alpha 140 at x=0, 224
// at x=84), so any difference in blending or placing shows; an RGB32 image keeps them opaque.
QImage Background(QImage::Format format)
{
    QImage image(90, 70, format);
    image.fill(QColor(10, 10, 30));
    QPainter p(&image);
    for (int x = 0; x < 90; x += 6)
        p.fillRect(x, 0, 6, 70, QColor(20 * (x / 6 % 12), 240 - 2 * x, 60 + x, 140 + x));
    return image;
}

// The text starts at x=-3, left of the logical origin, and the rectangle is half transparent, so
// both the clipping at the area's edge and the blending over the background are checked.
void Draw(QPainter* p, const QString& text)
{
    p->setPen(QColor(250, 220, 30));
    p->drawText(QPointF(-3, 14), text);
    p->fillRect(QRect(30, 2, 9, 5), QColor(0, 0, 255, 120));
}

TEST(SmallClip, DrawsAsThePainterDoesUnderTheSameClip)
{
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(15);
    // RGB32 is drawn again after the ARGB formats, so drawing on one kind of image after another
    // is checked too.
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_ARGB32, QImage::Format_RGB32};
    // The first area lies inside the image, the second starts at its top-left corner and the third
    // ends at its bottom-right corner (50+40=90, 40+30=70).
    const QRect areas[] = {QRect(10, 8, 20, 9), QRect(0, 0, 64, 30), QRect(50, 40, 40, 30)};
    const QPoint origin(12, 9);  // logical to device
    for (QImage::Format format : formats)
        for (const QRect& area : areas) {
            SCOPED_TRACE(std::to_string(format) + " " + std::to_string(area.x()) + "," + std::to_string(area.y()));
            QImage expected = Background(format), drawn = Background(format);
            {
                QPainter p(&expected);
                p.setClipRect(area);
                p.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
                p.setFont(font);
                Draw(&p, QStringLiteral("Tj 68.5 开盘"));
            }
            // The source painter carries only the font: the clip and the translation reach
            // DrawInSmallClip as the area and origin arguments instead.
            QPainter source(&drawn);
            source.setFont(font);
            ASSERT_TRUE(DrawInSmallClip(drawn, source, area, origin,
                                        [](QPainter* p) { Draw(p, QStringLiteral("Tj 68.5 开盘")); }));
            source.end();
            EXPECT_EQ(drawn, expected);
        }
}

// One drawing after another on one image, each with its own area (often of
// the last one's size), place, pen, brush, font, hints, composition and
// opacity: every state the scratch painter kept from the drawing before is
// set anew where it differs.
TEST(SmallClip, SuccessiveDrawingsTakeEachTheirOwnState)
{
    std::mt19937 random(31);
    // below(n) gives 0 to n-1 from the shared generator, so areas, states and the drawing itself
    // all come from one sequence.
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    QImage expected = Background(QImage::Format_RGB32), drawn = expected;
    QSize size(20, 9);
    for (int k = 0; k < 120; ++k) {
        if (below(3) == 0)
            size = QSize(4 + below(60), 4 + below(26));
        // The corner is chosen so the area fits in the 90x70 image: for a width of 60 its x lies
        // in 0 to 29.
        const QRect area(QPoint(below(90 - size.width()), below(70 - size.height())), size);
        // The origin runs from -5 to 14, so negative offsets from logical to device are drawn as
        // well.
        const QPoint origin(below(20) - 5, below(20) - 5);
        QFont font(QStringLiteral("Sans"));
        font.setPixelSize(10 + below(3) * 3);
        const QPen pen(QColor(below(256), below(256), below(256), 128 + below(128)));
        const QBrush brush(QColor(below(256), 40, 200, 60 + below(196)));
        const QPainter::RenderHints hints = below(2) ? QPainter::Antialiasing : QPainter::RenderHints();
        const auto mode = below(4) == 0 ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver;
        const qreal opacity = below(3) == 0 ? 0.5 : 1.0;
        const QString text = QString::number(below(100000)) + (below(2) ? QStringLiteral(" 成交") : QString());
        auto draw = [&](QPainter* p) {
            p->drawText(QPointF(area.x() - origin.x() + below(3) - 1, area.y() - origin.y() + 10), text);
            p->drawEllipse(QRectF(area.x() - origin.x() + 2, area.y() - origin.y() + 1, 9.5, 6.5));
        };
        // draw calls below as it runs, so the generator is reseeded with this seed before each
        // painter draws and both get the same jitter.
        const unsigned seed = static_cast<unsigned>(random());
        auto setUp = [&](QPainter& p) {
            p.setFont(font);
            p.setPen(pen);
            p.setBrush(brush);
            p.setRenderHints(hints);
            p.setCompositionMode(mode);
            p.setOpacity(opacity);
        };
        {
            QPainter p(&expected);
            p.setClipRect(area);
            p.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
            setUp(p);
            random.seed(seed);
            draw(&p);
        }
        QPainter source(&drawn);
        setUp(source);
        random.seed(seed);
        ASSERT_TRUE(DrawInSmallClip(drawn, source, area, origin, draw));
        source.end();
        // An assertion rather than an expectation: once the images part, every later drawing would
        // be compared over a different background.
        ASSERT_EQ(drawn, expected) << "drawing " << k;
    }
}

TEST(SmallClip, LargeOrOutsideAreasAreLeftToTheCaller)
{
    QImage image = Background(QImage::Format_RGB32);
    QPainter source(&image);
    auto none = [](QPainter*) {};
    EXPECT_FALSE(DrawInSmallClip(image, source, QRect(0, 0, 90, 70), QPoint(), none));  // taller than a row
    EXPECT_FALSE(DrawInSmallClip(image, source, QRect(80, 0, 20, 10), QPoint(), none)); // off the image
    // An indexed image is refused even for an area that fits.
    QImage indexed(40, 20, QImage::Format_Indexed8);
    EXPECT_FALSE(DrawInSmallClip(indexed, source, QRect(0, 0, 10, 10), QPoint(), none));
}

} // namespace
