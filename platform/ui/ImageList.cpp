/*
 * Keeps a list's pictures in ImageListData, made by Create and dropped by DeleteImageList or the
 * destructor. Until Create has run, each call fails or returns zero. Add cuts a bitmap into
 * pictures of the list's size, AddFile loads one scaled picture, and Draw paints one through a
 * device context's painter.
 */
#include "platform/ui/ImageList.h"

#include "platform/ui/DcData.h"
#include "platform/ui/ImageListData.h"

#include "platform/base/FileSystem.h"

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, UINT, int, int)
{
    if (cx <= 0 || cy <= 0)
        return FALSE;
    // The flags and the initial and grow counts are unused, and a second Create drops every
    // picture already held.
    m_data = std::make_unique<ImageListData>();
    m_data->size = QSize(cx, cy);
    return TRUE;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    if (!m_data || !bitmap || !bitmap->Data() || !bitmap->Data()->surface)
        return -1;
    QImage strip = bitmap->Data()->surface->image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides, so a pixel matches on colour alone and becomes fully
    // transparent.
    QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask)) & 0x00FFFFFF;
    if (mask != CLR_NONE) {
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == key)
                    line[x] = 0;
        }
    }
    int first = static_cast<int>(m_data->images.size());
    // Pictures are cut left to right, and a remainder narrower than one picture is dropped: a
    // 50-pixel strip in a 16-wide list gives pictures at x = 0, 16 and 32.
    for (int x = 0; x + m_data->size.width() <= strip.width(); x += m_data->size.width())
        m_data->images.push_back(strip.copy(x, 0, m_data->size.width(), m_data->size.height()));
    // The result is -1 when the strip was narrower than one picture; otherwise it is the first new
    // index, e.g. 2 when two pictures were held before.
    return static_cast<int>(m_data->images.size()) > first ? first : -1;
}

int CImageList::AddFile(const char* path)
{
    if (!m_data || !path)
        return -1;
    QImage img(QString::fromStdString(NativePath(path)));
    if (img.isNull())
        return -1;
    m_data->images.push_back(img.convertToFormat(QImage::Format_ARGB32).scaled(m_data->size));
    return static_cast<int>(m_data->images.size()) - 1;
}

BOOL CImageList::Remove(int index)
{
    if (!m_data)
        return FALSE;
    // A negative index clears the whole list.
    if (index < 0) {
        m_data->images.clear();
        return TRUE;
    }
    if (index >= static_cast<int>(m_data->images.size()))
        return FALSE;
    m_data->images.erase(m_data->images.begin() + index);
    return TRUE;
}

int CImageList::GetImageCount() const
{
    return m_data ? static_cast<int>(m_data->images.size()) : 0;
}

CSize CImageList::GetImageSize() const
{
    return m_data ? CSize(m_data->size.width(), m_data->size.height()) : CSize(0, 0);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT) const
{
    if (!m_data || !dc || index < 0 || index >= static_cast<int>(m_data->images.size()))
        return FALSE;
    DcData* d = DcData::FromHandle(dc->m_hDC);
    QPainter* p = d ? d->Painter() : nullptr;
    if (!p)
        return FALSE;
    p->drawImage(QPoint(point.x, point.y), m_data->images[static_cast<size_t>(index)]);
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    m_data.reset();
    return TRUE;
}
