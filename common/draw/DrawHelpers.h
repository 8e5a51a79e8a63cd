// The drawing helpers every owner-drawn window paints with: plain device
// context drawing (bitmaps, polygons) and anti-aliased drawing (lines,
// circles, rounded rectangles, gradients, pictures, text). Each anti-aliased
// helper makes its graphics object on the given context, draws and frees
// everything before it returns. Texts and paths are GBK.
#pragma once

#include "platform/ui/Dc.h"
#include "platform/ui/Gdiplus.h"

void DrawResBitmap(CDC* dc, UINT resourceId, const CRect& dest, int xSrc, int ySrc);
// Pixels of red 33, green 43, blue 57 are left out.
void DrawTransparentBitmap(CDC* dc, UINT resourceId, CPoint point);
void DrawDropArrow(CDC* dc, COLORREF color, int x, int y);
// A ring of ten dots whose brightness moves on by one dot per call.
void DrawLoadingDots(CDC* dc, BOOL fillBackground, const CRect& rect);
void FillDimRect(CDC* dc, const CRect& rect);
void FillGradientRoundRect(CDC* dc, COLORREF from, COLORREF to, int angle, int radius, int left, int top, int right,
                           int bottom);
// The caller owns the image and checks its load status.
Gdiplus::Image* LoadImageFromFile(const char* path);
// Null when the resource is missing, empty or cannot be decoded.
Gdiplus::Image* LoadPngResource(UINT resourceId);
void FillTriangle(CDC* dc, POINT a, POINT b, POINT c, COLORREF color);
// The fill colour 1 means "no fill"; the border is drawn only when its colour
// differs from the fill colour and the pen width is above 0.
void FillRectAlpha(CDC* dc, const CRect& rect, COLORREF fill, COLORREF border, int penWidth, int alpha);
void FillCircleAA(CDC* dc, int left, int top, int width, int height);
void DrawLineAA(CDC* dc, POINT from, POINT to, COLORREF color, int width);
void DrawSmoothCurve(CDC* dc, const POINT* points, int count, float tension);
void FillCircle(CDC* dc, int cx, int cy, COLORREF color, int radius, int alpha);
void DrawDashedLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color, int dashLength);
CSize MeasureText(const char* text, const LOGFONT& font);
void DrawImageCentered(CDC* dc, Gdiplus::Image* image, int left, int top, int right, int bottom);
void DrawImageFile(CDC* dc, const char* path, const CRect& rect);
void DrawImageFileAt(CDC* dc, int x, const char* path, int y);
void DrawVerticalText(CDC* dc, const char* text, COLORREF color, const CRect& rect, const LOGFONT* font);
// Alignment 0 left, 1 centre, 2 right (others left); vertically centred.
void DrawTextAA(CDC* dc, const char* text, COLORREF color, const CRect& rect, int alignment, const LOGFONT* font);
// Lightens (amount above 0) or darkens the colour; absent channels stay absent.
void ShadeColor(COLORREF& color, int amount);
void DrawOpenCloseBadge(CDC* dc, BOOL buy, BOOL open);
void DrawCloseX(CDC* dc, COLORREF background, COLORREF line, const CRect& rect);
void DrawRoundTextButton(CDC* dc, const char* text, COLORREF border, COLORREF textColor, const CRect& rect,
                         COLORREF fill);
void DrawRoundRectAA(CDC* dc, int x, int y, int width, int height, int radius, COLORREF penColor, int penWidth,
                     COLORREF fillColor, BOOL fill, int alpha);
