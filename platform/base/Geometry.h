// CPoint, CSize and CRect: the class library's geometry wrappers over POINT,
// SIZE and RECT. A rectangle holds its left and top edges and excludes its
// right and bottom ones, as in the system.
#pragma once

#include "platform/base/WinTypes.h"

#include <algorithm>

// CSize, CPoint and CRect derive from the plain system structs and add arithmetic, so they can be
// passed wherever a SIZE, POINT or RECT is expected, and CRect also converts to a RECT pointer.
// All arithmetic works directly on the LONG fields and never reorders edges, so a rectangle whose
// right lies left of its left simply reads as empty until NormalizeRect swaps them. Point minus
// point yields a size, point plus size yields a point, and rectangles shift by points.
class CSize : public SIZE {
public:
    CSize() = default;
    CSize(LONG x, LONG y) { cx = x; cy = y; }
    CSize(const SIZE& s) : SIZE(s) {}

    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
    CSize operator+(const SIZE& o) const { return CSize(cx + o.cx, cy + o.cy); }
    CSize operator-(const SIZE& o) const { return CSize(cx - o.cx, cy - o.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(LONG px, LONG py) { x = px; y = py; }
    CPoint(const POINT& p) : POINT(p) {}

    void Offset(LONG dx, LONG dy) { x += dx; y += dy; }
    void Offset(const POINT& p) { Offset(p.x, p.y); }
    void SetPoint(LONG px, LONG py) { x = px; y = py; }

    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    CPoint& operator+=(const POINT& p) { Offset(p); return *this; }
    CPoint& operator-=(const POINT& p) { Offset(-p.x, -p.y); return *this; }
    CPoint& operator+=(const SIZE& s) { Offset(s.cx, s.cy); return *this; }
    CPoint& operator-=(const SIZE& s) { Offset(-s.cx, -s.cy); return *this; }
    CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
    // Point minus point is the distance between them, as a size.
    CSize operator-(const POINT& p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) { SetRect(l, t, r, b); }
    CRect(const RECT& r) : RECT(r) {}
    // The pointer is dereferenced at once, so it must not be null.
    CRect(const RECT* r) : RECT(*r) {}
    CRect(POINT topLeft, SIZE size) { SetRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy); }
    CRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }

    operator RECT*() { return this; }
    operator const RECT*() const { return this; }

    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds toward zero: (0,0,5,5) has centre (2,2), and (-5,0,0,0) has centre x
    // of -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Empty: no area (width or height not positive). Null: all four zero.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Right and bottom lie outside: in (0,0,10,10) the point (9,9) is inside and (10,5) is not.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    BOOL EqualRect(const RECT* r) const
    {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }

    void SetRect(LONG l, LONG t, LONG r, LONG b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* r) { *static_cast<RECT*>(this) = *r; }
    void OffsetRect(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Shifts by the difference so the size is kept: (2,3,12,8) moved to (0,0) becomes (0,0,10,5).
    void MoveToXY(LONG x, LONG y) { OffsetRect(x - left, y - top); }
    void MoveToX(LONG x) { OffsetRect(x - left, 0); }
    void MoveToY(LONG y) { OffsetRect(0, y - top); }
    // Positive values push every side outward: (0,0,10,10) inflated by 2 and 1 becomes
    // (-2,-1,12,11).
    void InflateRect(LONG dx, LONG dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    void InflateRect(LONG l, LONG t, LONG r, LONG b) { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
    void DeflateRect(LONG l, LONG t, LONG r, LONG b) { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // The overlap of a and b; an empty (all-zero) rectangle when they do not
    // overlap, and FALSE.
    BOOL IntersectRect(const RECT* a, const RECT* b)
    {
        // Example: (0,0,10,10) and (5,5,20,20) give (5,5,10,10); (0,0,5,5) and (10,10,20,20) give
        // left 10 past right 5, which is empty and is zeroed.
        SetRect(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom));
        if (IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        return TRUE;
    }
    // The bounding box of a and b; an empty input does not count.
    BOOL UnionRect(const RECT* a, const RECT* b)
    {
        // Emptiness is judged first so that a zero rectangle does not stretch the box out to the
        // origin.
        bool aEmpty = CRect(a).IsRectEmpty(), bEmpty = CRect(b).IsRectEmpty();
        if (aEmpty && bEmpty) {
            SetRectEmpty();
            return FALSE;
        }
        if (aEmpty || bEmpty) {
            // Example: (0,0,0,0) with (5,5,10,10) gives (5,5,10,10).
            CopyRect(aEmpty ? b : a);
            return TRUE;
        }
        SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom));
        return TRUE;
    }

    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    CRect& operator+=(POINT p) { OffsetRect(p); return *this; }
    CRect& operator-=(POINT p) { OffsetRect(-p.x, -p.y); return *this; }
    CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    // Passing this as an input works because all edges of both inputs are read as arguments before
    // SetRect writes any of them.
    CRect& operator&=(const RECT& r) { IntersectRect(this, &r); return *this; }
    CRect& operator|=(const RECT& r) { UnionRect(this, &r); return *this; }
};
