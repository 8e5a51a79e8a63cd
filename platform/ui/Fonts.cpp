/*
 * Maps the program's font faces to installed ones and turns LOGFONT sizes and styles into toolkit
 * fonts at 96 dots per inch. QFontFromLogFont installs the substitutions itself before it builds a
 * font, so no caller has to order the two.
 */
#include "platform/ui/Fonts.h"

#include "platform/ui/GdiData.h"
#include "platform/ui/QtText.h"

#include <QFontMetrics>

#include <cstring>
#include <mutex>

void InstallFontSubstitutions()
{
    static std::once_flag once;
    // Repeat calls return at once, so every font conversion can call this cheaply.
    std::call_once(once, [] {
        const QString hei = QStringLiteral("WenQuanYi Micro Hei");
        for (const QString& face : {QStringLiteral("Microsoft YaHei"), QString::fromUtf16(u"微软雅黑"), QStringLiteral("SimSun"),
                                    QString::fromUtf16(u"宋体"), QStringLiteral("NSimSun"), QString::fromUtf16(u"新宋体")})
            QFont::insertSubstitution(face, hei);
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Calibri"), QStringLiteral("Carlito"));
    });
}

int PointsToPixels(int pointSize10)
{
    // For example, 90 tenths (9 points) gives 90 * 96 / 720 = 12 pixels.
    return MulDiv(pointSize10, 96, 720);
}

LOGFONT DefaultLogFont()
{
    LOGFONT lf;
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "SimSun");
    return lf;
}

QFont QFontFromLogFont(const LOGFONT& lf)
{
    InstallFontSubstitutions();
    QFont font;
    // The face field need not end in a zero, so strnlen stops at LF_FACESIZE.
    QString face = ToQ(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
    font.setFamily(face.isEmpty() ? QStringLiteral("SimSun") : face);
    if (lf.lfHeight < 0) {
        font.setPixelSize(-lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // A positive height is the whole cell; scale the em size to fit it.
        font.setPixelSize(lf.lfHeight);
        // For example, lfHeight 16 with a 19-pixel cell at 16 pixels gives 16 * 16 / 19 = 13
        // pixels of em.
        int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, static_cast<int>(lf.lfHeight * static_cast<long>(lf.lfHeight) / cell)));
    } else {
        font.setPixelSize(12);
    }
    // Zero or negative weights become normal (400); larger ones are capped at 1000.
    int weight = lf.lfWeight <= 0 ? 400 : std::min<int>(lf.lfWeight, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
