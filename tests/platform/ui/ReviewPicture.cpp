/*
 * Compares a picture a UI test wrote with a committed reference holding its size and a SHA-256
 * digest of its pixels as 32-bit ARGB, so the file's PNG encoding never matters. Both overloads
 * end in CompareWithReference, which writes the fingerprint instead of comparing it when
 * WQ_REFRESH_PICTURES is set.
 */
#include "tests/platform/ui/ReviewPicture.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace uitest {

namespace {

// The size and a digest of the pixels as 32-bit ARGB, whatever the file's own encoding.
std::string Fingerprint(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < argb.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4));
    std::ostringstream out;
    out << argb.width() << "x" << argb.height() << " " << hash.result().toHex().toStdString() << "\n";
    return out.str();
}

} // namespace

namespace {

void CompareWithReference(const QImage& image, const std::string& path)
{
    // For out/chart.png the reference is WQ_PICTURES_DIR/chart.txt, so pictures with one stem in
    // different folders share a reference.
    const std::string reference =
        std::string(WQ_PICTURES_DIR) + "/" + std::filesystem::path(path).stem().string() + ".txt";
    const std::string now = Fingerprint(image);
    if (std::getenv("WQ_REFRESH_PICTURES")) {
        std::ofstream(reference, std::ios::binary) << now;
        return;
    }
    std::ifstream in(reference, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no reference for " << path << ": scripts/refresh-pictures writes it";
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(stored.str(), now) << path << " differs from its reference " << reference
                                 << " (scripts/refresh-pictures takes the picture as the reference when the change is intended)";
}

} // namespace

void ExpectReferencePicture(const std::string& path)
{
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull()) << path << " was not written";
    CompareWithReference(image, path);
}

void ExpectReferencePicture(const UiImage& image, const std::string& path)
{
    ASSERT_TRUE(SaveImagePng(image, path.c_str())) << path << " was not written";
    // Wraps the UiImage's buffer without copying it, with rows of width*4 bytes, so the digest is
    // of the pixels in memory rather than of the file just saved.
    const QImage shown(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                       image.width * 4, QImage::Format_ARGB32);
    CompareWithReference(shown, path);
}

} // namespace uitest
