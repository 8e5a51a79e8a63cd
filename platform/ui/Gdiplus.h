// A GDI+-style drawing interface over the same pixels as the device
// contexts: anti-aliased paths, arcs, gradients, cardinal splines, images and
// text. Coordinates name pixel centres, as GDI+ did. Text is UTF-16.
#pragma once

#include "platform/ui/Dc.h"

#include <memory>
#include <vector>

namespace Gdiplus {

using REAL = float;
using INT = int;
using ARGB = DWORD;
using WCHAR = char16_t;

// The values are fixed numbers rather than a running count: 14 to 17 are unused and
// GdiplusNotInitialized is 18, so anything that stores or compares them as integers must keep
// these exact values.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    GdiplusNotInitialized = 18,
};

// SmoothingModeInvalid is -1, below Default, so a switch over the values must not treat 0 as the
// lowest. Graphics starts in SmoothingModeDefault.
enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};
enum InterpolationMode {
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};
enum TextRenderingHint { TextRenderingHintSystemDefault = 0, TextRenderingHintAntiAlias = 4, TextRenderingHintClearTypeGridFit = 5 };
enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX, WrapModeTileFlipY, WrapModeTileFlipXY, WrapModeClamp };
enum DashStyle { DashStyleSolid, DashStyleDash, DashStyleDot, DashStyleDashDot, DashStyleDashDotDot, DashStyleCustom };
enum LineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };
enum FillMode { FillModeAlternate, FillModeWinding };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
// The values are bits, not a sequence: they are OR-ed into the plain INT that StringFormat takes.
// For example, vertical with no wrap is 0x2 | 0x1000 = 0x1002.
enum StringFormatFlags { StringFormatFlagsDirectionVertical = 0x2, StringFormatFlagsNoWrap = 0x1000 };
// The numbers skip 2, so the values cannot be used as a dense array index.
enum StringTrimming { StringTrimmingNone = 0, StringTrimmingCharacter = 1, StringTrimmingEllipsisCharacter = 3 };
// Styles are bits that combine into the INT style of Font. For example, bold italic underline is 1
// | 2 | 4 = 7; Regular is the empty set.
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleUnderline = 4 };
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3 };
using PixelFormat = INT;
// PixelFormat is a bare INT. This constant is the only format named here, and it is the default
// that Bitmap's size constructor receives.
constexpr PixelFormat PixelFormat32bppARGB = 0x26200A;

// Packs one colour into a 32-bit word with alpha in the top byte, then red, green and blue. A
// default-made colour is opaque black.
class Color {
public:
    Color() = default;
    // Alpha is forced to 255, so Color(10, 20, 30) holds 0xFF0A141E.
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}
    // Explicit, so a stray DWORD or COLORREF is not silently taken as ARGB. A COLORREF has its
    // bytes in a different order and goes through SetFromCOLORREF instead.
    explicit Color(ARGB argb) : m_argb(argb) {}
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        // Each byte is shifted into its lane. For example, MakeARGB(0x80, 0xFF, 0x00, 0x10) gives
        // 0x80FF0010.
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
    }
    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    ARGB GetValue() const { return m_argb; }
    // A COLORREF carries no alpha, so the result is always opaque. ToCOLORREF drops alpha in turn,
    // so a round trip of 0x80FF0010 comes back as 0xFFFF0010.
    void SetFromCOLORREF(COLORREF c) { m_argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }

private:
    ARGB m_argb = 0xFF000000;
};

struct Point {
    Point() = default;
    Point(INT px, INT py) : X(px), Y(py) {}
    INT X = 0, Y = 0;
};
struct PointF {
    PointF() = default;
    PointF(REAL px, REAL py) : X(px), Y(py) {}
    // This conversion is implicit, so an integer point can be passed where a PointF is wanted.
    // Each coordinate becomes a float.
    PointF(const Point& p) : X(static_cast<REAL>(p.X)), Y(static_cast<REAL>(p.Y)) {}
    REAL X = 0, Y = 0;
};
struct Size {
    Size() = default;
    Size(INT w, INT h) : Width(w), Height(h) {}
    INT Width = 0, Height = 0;
};
struct SizeF {
    SizeF() = default;
    SizeF(REAL w, REAL h) : Width(w), Height(h) {}
    REAL Width = 0, Height = 0;
};
struct Rect {
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
    INT GetLeft() const { return X; }
    INT GetTop() const { return Y; }
    // Right and bottom are X + Width and Y + Height. For example, Rect(10, 20, 30, 40) gives a
    // right of 40 and a bottom of 60.
    INT GetRight() const { return X + Width; }
    INT GetBottom() const { return Y + Height; }
    INT X = 0, Y = 0, Width = 0, Height = 0;
};
struct RectF {
    RectF() = default;
    RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
    // Implicit like PointF's conversion. This lets Rect values reach REAL-based calls.
    RectF(const Rect& r)
        : X(static_cast<REAL>(r.X)), Y(static_cast<REAL>(r.Y)), Width(static_cast<REAL>(r.Width)),
          Height(static_cast<REAL>(r.Height))
    {
    }
    REAL GetLeft() const { return X; }
    REAL GetTop() const { return Y; }
    REAL GetRight() const { return X + Width; }
    REAL GetBottom() const { return Y + Height; }
    REAL X = 0, Y = 0, Width = 0, Height = 0;
};

// Its layout is opaque to users of this header. Brushes, pens, paths, fonts and images each hold
// one through a shared_ptr, which Data() hands out.
struct GdipData;

// The constructor is protected, so only the derived brushes are made. The virtual destructor lets
// one be deleted through a Brush pointer.
class WQUI_API Brush {
public:
    virtual ~Brush();
    Status GetLastStatus() const { return m_status; }
    // Internal
    const std::shared_ptr<GdipData>& Data() const { return m_data; }

protected:
    Brush();
    // The implicit copy copies this pointer, so a copied brush refers to the same GdipData as its
    // source.
    std::shared_ptr<GdipData> m_data;
    // This is what GetLastStatus reports. It is Ok unless a derived constructor or setter stores
    // another value.
    Status m_status = Ok;
};

class WQUI_API SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color);
    Status SetColor(const Color& color);
};

class WQUI_API LinearGradientBrush : public Brush {
public:
    // The gradient runs at the angle (degrees, clockwise) across the
    // rectangle: the start colour at its first corner, the end colour at
    // the opposite one.
    LinearGradientBrush(const RectF& rect, const Color& start, const Color& end, REAL angle, BOOL scalable = FALSE);
    LinearGradientBrush(const Rect& rect, const Color& start, const Color& end, REAL angle, BOOL scalable = FALSE);
    // The point forms take the gradient's direction from the line between from and to, instead of
    // from an angle over a rectangle.
    LinearGradientBrush(const PointF& from, const PointF& to, const Color& start, const Color& end);
    LinearGradientBrush(const Point& from, const Point& to, const Color& start, const Color& end);
    Status SetWrapMode(WrapMode mode);
};

class WQUI_API Pen {
public:
    Pen(const Color& color, REAL width = 1.0f);
    // This takes a brush pointer instead of a colour; the width defaults to 1 in both forms.
    Pen(const Brush* brush, REAL width = 1.0f);
    ~Pen();
    Status SetDashStyle(DashStyle style);
    // The pattern is count REAL lengths read from the pointer.
    Status SetDashPattern(const REAL* pattern, INT count);
    Status SetColor(const Color& color);
    Status SetWidth(REAL width);
    Status SetStartCap(LineCap cap);
    Status SetEndCap(LineCap cap);
    // dashCap is a plain INT, not a LineCap, unlike the two end caps.
    Status SetLineCap(LineCap start, LineCap end, INT dashCap);
    // This always returns Ok whatever an earlier setter returned, so failures show only in each
    // setter's own Status. GraphicsPath and Font do the same.
    Status GetLastStatus() const { return Ok; }
    const std::shared_ptr<GdipData>& Data() const { return m_data; }

private:
    // As with Brush, copying a Pen shares this data instead of duplicating it.
    std::shared_ptr<GdipData> m_data;
};

class WQUI_API GraphicsPath {
public:
    // The fill mode defaults to Alternate (even-odd).
    explicit GraphicsPath(FillMode mode = FillModeAlternate);
    ~GraphicsPath();
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(INT x1, INT y1, INT x2, INT y2);
    Status AddLines(const PointF* points, INT count);
    Status AddLines(const Point* points, INT count);
    // Angles in degrees, clockwise from the x axis, as GDI+ measured them.
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL start, REAL sweep);
    // The integer form takes whole-pixel bounds, but its angles stay REAL.
    Status AddArc(INT x, INT y, INT width, INT height, REAL start, REAL sweep);
    Status AddRectangle(const RectF& rect);
    Status AddRectangle(const Rect& rect);
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
    Status AddEllipse(INT x, INT y, INT width, INT height);
    Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status AddPolygon(const PointF* points, INT count);
    Status AddPolygon(const Point* points, INT count);
    // Starts a new figure so the next segment is not joined to the previous one. CloseFigure
    // instead ends the current figure back at its start.
    Status StartFigure();
    Status CloseFigure();
    Status Reset();
    // The bounds are written through the pointer, and the result is a Status.
    Status GetBounds(RectF* bounds) const;
    Status GetLastStatus() const { return Ok; }
    const std::shared_ptr<GdipData>& Data() const { return m_data; }

private:
    std::shared_ptr<GdipData> m_data;
};

class WQUI_API FontFamily {
public:
    // The name is kept as a std::u16string that Name() returns by reference, so the reference
    // lives only as long as this object.
    explicit FontFamily(const WCHAR* name);
    const std::u16string& Name() const { return m_name; }

private:
    std::u16string m_name;
};

class WQUI_API Font {
public:
    // These forms take their face from a device context or a LOGFONT. The later forms take a
    // family and an em size, with the unit defaulting to points.
    Font(HDC dc, const LOGFONT* logFont);
    Font(HDC dc, HFONT font);
    explicit Font(HDC dc);
    Font(const WCHAR* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    ~Font();
    Status GetLastStatus() const { return Ok; }
    // The dpi argument is needed because the size may be in points, not pixels.
    REAL GetHeight(REAL dpi) const;
    const std::shared_ptr<GdipData>& Data() const { return m_data; }

private:
    std::shared_ptr<GdipData> m_data;
};

class WQUI_API StringFormat {
public:
    StringFormat(INT flags = 0);
    // Each setter only stores its value and returns Ok, with no check. An out-of-range alignment
    // is kept as given.
    Status SetAlignment(StringAlignment align) { m_align = align; return Ok; }
    Status SetLineAlignment(StringAlignment align) { m_lineAlign = align; return Ok; }
    Status SetFormatFlags(INT flags) { m_flags = flags; return Ok; }
    Status SetTrimming(StringTrimming trimming) { m_trimming = trimming; return Ok; }
    StringAlignment GetAlignment() const { return m_align; }
    StringAlignment GetLineAlignment() const { return m_lineAlign; }
    INT GetFormatFlags() const { return m_flags; }
    StringTrimming GetTrimming() const { return m_trimming; }

private:
    StringAlignment m_align = StringAlignmentNear;
    StringAlignment m_lineAlign = StringAlignmentNear;
    INT m_flags = 0;
    // By default text is trimmed at a character, not with an ellipsis, and alignment is near on
    // both axes.
    StringTrimming m_trimming = StringTrimmingCharacter;
};

class WQUI_API Image {
public:
    // UTF-16 file name; GetLastStatus tells whether the picture was read.
    explicit Image(const WCHAR* fileName, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    // This returns a raw pointer. The virtual destructor lets it be deleted as Image* even when it
    // is a Bitmap, and the same holds for Clone.
    static Image* FromFile(const WCHAR* fileName, BOOL useEmbeddedColorManagement = FALSE);
    // A picture decoded from bytes in memory (PNG, JPEG or BMP).
    static Image* FromBytes(const void* bytes, size_t size);
    UINT GetWidth() const;
    UINT GetHeight() const;
    Status GetLastStatus() const { return m_status; }
    Image* Clone() const;
    // Internal: the pixels.
    const std::shared_ptr<GdipData>& Data() const { return m_data; }

protected:
    // The protected default constructor is for derived types such as Bitmap, which fill m_data
    // themselves.
    Image();
    std::shared_ptr<GdipData> m_data;
    // This holds whether loading or creation worked. It is read back by GetLastStatus.
    Status m_status = Ok;
};

class WQUI_API Bitmap : public Image {
public:
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    explicit Bitmap(const WCHAR* fileName, BOOL useEmbeddedColorManagement = FALSE);
    // The colour is written through the pointer, and the result is a Status.
    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
};

// Copying is deleted because the object owns its State through unique_ptr, so each Graphics is the
// single owner of its target and settings.
class WQUI_API Graphics {
public:
    explicit Graphics(HDC dc);
    explicit Graphics(Image* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    // The object comes from new, so the caller must delete it.
    static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }

    Status GetLastStatus() const { return m_status; }
    Status SetSmoothingMode(SmoothingMode mode);
    // This reads the cached m_smoothing, not the State, so SetSmoothingMode must keep the two in
    // step.
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetInterpolationMode(InterpolationMode mode);
    Status SetTextRenderingHint(TextRenderingHint hint);
    Status TranslateTransform(REAL dx, REAL dy);
    Status ResetTransform();
    Status SetClip(const RectF& rect);
    Status SetClip(const Rect& rect);
    Status ResetClip();
    Status Clear(const Color& color);

    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    // The Point form forwards to the INT overload and the PointF form to the REAL one, so each
    // keeps its own rounding.
    Status DrawLine(const Pen* pen, const Point& a, const Point& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
    Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status DrawLines(const Pen* pen, const Point* points, INT count);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    // The Rect forms unpack into the matching INT or REAL overload.
    Status DrawRectangle(const Pen* pen, const Rect& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, const Rect& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
    Status FillRectangle(const Brush* brush, const RectF& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
    Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL start, REAL sweep);
    Status DrawArc(const Pen* pen, INT x, INT y, INT width, INT height, REAL start, REAL sweep);
    Status DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL start, REAL sweep);
    Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL start, REAL sweep);
    Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    // A cardinal spline through the points; tension 0 gives straight lines.
    Status DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
    Status DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension = 0.5f);
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    // This forwards the destination rectangle to the four-integer form, which scales the whole
    // image into it.
    Status DrawImage(Image* image, const Rect& dest) { return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height); }
    // The source rectangle picks the part of the image that is drawn into dest, and unit says how
    // to read it.
    Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit);
    // text is UTF-16 and length is a count of code units.
    Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout, const StringFormat* format,
                      const Brush* brush);
    Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
    // Measuring is const: it reports the box into bounds without drawing.
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                         const StringFormat* format, RectF* bounds) const;
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin, RectF* bounds) const;

    // Internal: the target and settings of this object.
    struct State;

private:
    // State is incomplete here, so ~Graphics is declared out of line, where unique_ptr can destroy
    // it.
    std::unique_ptr<State> m_state;
    Status m_status = Ok;
    // This is kept outside State so that GetSmoothingMode can stay inline.
    SmoothingMode m_smoothing = SmoothingModeDefault;
};

// Every field has a default, so a default-made input asks for version 1 with no callback.
struct GdiplusStartupInput {
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

// Counts the users of the drawing interface; drawing outside a started
// period does nothing and reports GdiplusNotInitialized.
WQUI_API Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// This takes the token that GdiplusStartup wrote. Per the count above, each started period needs
// its own shutdown.
WQUI_API void GdiplusShutdown(ULONG_PTR token);
// This reports whether a started period is open, that is, whether drawing will act or report
// GdiplusNotInitialized.
WQUI_API bool GdiplusStarted();

} // namespace Gdiplus
