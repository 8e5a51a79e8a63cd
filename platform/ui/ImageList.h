// CImageList: equal-sized pictures cut from a strip, with a mask colour that
// stays transparent.
#pragma once

#include "platform/ui/Dc.h"

#include <memory>

struct ImageListData;

constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

class WQUI_API CImageList {
public:
    CImageList();
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Cuts the bitmap into pictures of the list's width; pixels of the mask
    // colour become transparent. Returns the index of the first new picture.
    int Add(CBitmap* bitmap, COLORREF mask);
    // A picture file (PNG/JPEG/BMP) on a GBK path, scaled to the list's size.
    int AddFile(const char* path);
    BOOL Remove(int index);
    int GetImageCount() const;
    CSize GetImageSize() const;
    BOOL Draw(CDC* dc, int index, POINT point, UINT style) const;
    BOOL DeleteImageList();
    // Internal
    ImageListData* Data() const { return m_data.get(); }

private:
    std::unique_ptr<ImageListData> m_data;
};
