// The base of every curve a pane draws: candle series, indicator lines and
// groups, trade marks. Fixes what a pane may ask of a series and the pixel
// conventions they share.
#pragma once

#include "chart/Axis.h"
#include "include/DC_Records.h"
#include "platform/base/CString.h"

#include <cstdint>
#include <cstring>

class CTimeAxis;
class CKChart;

// A bar close or indicator value that carries no value.
inline bool IsEmptyBar(const DC_KData& bar)
{
    return bar.Close == DC_EMPTY_VALUE;
}

inline bool IsEmptyValue(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0x3810000000000000ULL;
}

class CSeriesObject {
public:
    CSeriesObject();
    virtual ~CSeriesObject();
    CSeriesObject(const CSeriesObject&) = delete;
    CSeriesObject& operator=(const CSeriesObject&) = delete;

    virtual void Draw(CDC*) {}
    virtual bool GetValueRange(double*, double*) { return false; }
    virtual double GetBaseValue() { return 0.0; }
    virtual void SetPane(CKChart* pane);
    // Bar index hit, -1 nothing, -2 the title.
    virtual int HitTest(CPoint) { return -1; }
    virtual void SetSelected(bool selected, int) { Selected = selected ? 1 : 0; }
    virtual CAxis* GetValueAxis() { return ValueAxis; }
    virtual void DrawExtras(CDC*) {}
    virtual int DrawTitle(CDC*, const RECT&) { return 0; }

    // Takes ownership of a replacement value axis (overlays get one from their pane).
    void ReplaceValueAxis(CAxis* axis);
    // The colour, or its palette entry when the palette flag is set.
    COLORREF LineColour() const;

    // Pixel conventions shared by every series.
    int VisibleCount() const;
    int Spacing() const;
    int BarX(int index) const;
    int ValueY(double value) const { return ValueAxis->ValueToPixel(value); }
    int FirstVisible() const;
    int LastVisible() const;

    CTimeAxis* TimeAxis = nullptr;
    CAxis* ValueAxis = nullptr;
    COLORREF Colour = 255;
    int PaletteFlag = 0;
    int Width = 1;
    CString Name;
    int SwingMarks = 0;
    int StyleValue = -1;
    int OwnScale = 0;
    CString SecondName;
    int CacheFirst = -1;
    int CacheLast = -1;
    double CacheMin = 0;
    double CacheMax = 0;
    int Selected = 0;
    CKChart* Pane = nullptr;
};

class CSolidBatch;

// Puts a selection handle on a point unless one was drawn less than 30 pixels
// to its left (wide bars always get one).
class HandleSpacer {
public:
    explicit HandleSpacer(bool wide) : m_wide(wide) {}
    void Mark(CDC* dc, POINT p);
    // Marks p over what the batch holds so far: the batch is drawn first
    // when a handle is due, so that the handle lies on top.
    void MarkOver(CDC* dc, CSolidBatch& batch, POINT p);
    // Whether Mark would draw a handle on p.
    bool Due(POINT p) const { return m_wide || p.x > m_lastX + 30; }

private:
    bool m_wide;
    int m_lastX = -100;
};
