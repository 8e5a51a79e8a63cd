// Internal: the state behind a device context and the painter it draws with.
#pragma once

#include "platform/ui/Dc.h"
#include "platform/ui/GdiData.h"

#include <optional>
#include <vector>

struct DcState {
    std::shared_ptr<GdiData> pen, brush, font, bitmap;
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    int stretchMode = COLORONCOLOR;
    QPoint viewportOrg;
    QPoint windowOrg;
    QPoint current;                      // logical
    std::optional<QRegion> userClip;     // device coordinates
};

// The pixels of a surface to write straight into, or null where only the
// painter may draw: another pixel format, or pixels shared with a copy
// (writing would detach them from the painter working on them).
QImage* WritableImage(Surface* surface);

struct DcData;
// A plain copy (SRCCOPY) of the from rectangle of source to to (logical) in
// d, under d's clip, written straight into d's pixels; false, with nothing
// copied, where the formats differ or are not ones copied pixel for pixel.
bool CopyDirect(DcData* d, const QImage& source, const QRect& from, QPoint to);

struct DcData {
    CDC* owner = nullptr;
    std::shared_ptr<Surface> surface;    // null: measures only
    std::optional<QRegion> systemClip;   // the update region while painting
    bool memory = false;
    bool leased = false;
    DcState st;
    std::vector<DcState> saved;

    DcData();
    ~DcData();
    void SetSurface(std::shared_ptr<Surface> s);
    void ReleaseSurface();
    // Logical -> device offset.
    QPoint Offset() const { return st.viewportOrg - st.windowOrg; }
    // The clip in device coordinates; false when nothing clips.
    bool EffectiveClip(QRegion& clip) const;
    // The last update region and own clip met, and where they overlap: a
    // paint draws many times under the same two, and working out where two
    // regions of many rectangles overlap cost more than comparing them.
    mutable QRegion clipMemoSystem, clipMemoUser, clipMemo;
    mutable bool clipMemoKept = false;
    // The painter, prepared with this context's clip and origin and plain
    // copying; null when the context has no pixels.
    QPainter* Painter();
    QFont Font() const;
    QRect DeviceBounds() const;

    static DcData* FromHandle(HDC dc) { return reinterpret_cast<DcData*>(dc); }
    HDC Handle() { return reinterpret_cast<HDC>(this); }
};
