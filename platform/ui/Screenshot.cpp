/*
 * Captures a window's widget as ARGB32 pixels and writes such pictures to PNG files. GrabWindow
 * first forces pending paints on the window and its descendants that are not windows themselves.
 * It then grabs the widget, blanks pixels outside the window region and copies the rows into the
 * flat UiImage. SaveImagePng wraps those pixels in a QImage and saves it through QSaveFile.
 */
#include "platform/ui/Screenshot.h"

#include "platform/ui/WndCore.h"

#include "platform/base/FileSystem.h"

#include <QImage>
#include <QSaveFile>
#include <QPixmap>

namespace {

void PaintPending(QWidget* w)
{
    // Only widgets backing a window with a handle are painted now; children that are windows of
    // their own are not descended into.
    if (WndCore* core = WndCore::OfWidget(w); core && core->wnd)
        core->PaintNow();
    for (QObject* o : w->children())
        if (auto* child = qobject_cast<QWidget*>(o); child && !child->isWindow())
            PaintPending(child);
}

} // namespace

UiImage GrabWindow(HWND wnd)
{
    UiImage out;
    WndCore* core = WndCore::Find(wnd);
    if (!core || !core->widget)
        return out;
    QWidget* w = core->widget;
    PaintPending(w);
    // Converted so every scanline holds 32-bit 0xAARRGGBB words, the layout UiImage stores.
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QRegion mask = core->windowRegion;
    if (!mask.isEmpty()) {
        // Setting 0 makes each pixel outside the region fully transparent black; an empty region
        // leaves every pixel as grabbed.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!mask.contains(QPoint(x, y)))
                    img.setPixel(x, y, 0);
    }
    out.width = img.width();
    out.height = img.height();
    // Widened to size_t before multiplying; a 100x20 window gives 2000 pixels.
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
        // Row y starts at index y*width, so in a 3-wide image row 2 starts at index 6.
        std::copy(line, line + out.width, out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return out;
}

bool SaveImagePng(const UiImage& image, const char* path)
{
    // Empty images and null paths fail before any file is opened, leaving an existing file
    // untouched.
    if (image.width <= 0 || image.height <= 0 || !path)
        return false;
    QImage img(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
               image.width * 4, QImage::Format_ARGB32);
    // Written beside the target and renamed over it: a reader of the path
    // (another process showing or comparing the picture) sees the old file
    // or the new one, never one half written.
    QSaveFile file(QString::fromStdString(NativePath(path)));
    if (!file.open(QIODevice::WriteOnly) || !img.save(&file, "PNG"))
        return false;
    // Only commit replaces the target; a failed open or save returns earlier and the uncommitted
    // temporary is discarded.
    return file.commit();
}

bool SaveWindowPng(HWND wnd, const char* path)
{
    return SaveImagePng(GrabWindow(wnd), path);
}
