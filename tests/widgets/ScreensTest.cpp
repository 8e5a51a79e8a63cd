// Renders the shell's small windows and a sheet of every drawing helper into
// PNG files for review (build/screens/).
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Screenshot.h"
#include "widgets/DlgInput.h"
#include "widgets/MyMessageBox.h"
#include "widgets/ZolvaTipWnd.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/ReviewPicture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The folder is created on every call, so a picture can be saved from any test in any order.
std::string ScreenPath(const char* name)
{
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    return std::string(WQ_SCREENS_DIR) + "/" + name;
}

// Every helper of the drawing module in its own labelled cell.
class HelperSheet : public CWnd {
protected:
    // Erasing is skipped because OnPaint fills the whole client area anyway.
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnPaint() override
    {
        CPaintDC paint(this);
        Quenvi::CMemDC dc(&paint);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(20, 28, 38));
        dc.SelectObject(GetAppFont(90, 400));
        dc.SetBkMode(TRANSPARENT);
        int cell = 0;
        // Each call hands out the next cell in a grid of five columns, 130 wide and 100 high. The
        // helper draws in the top 76 pixels and the label sits below. Cell 7, for example, starts
        // at x = 270, y = 110.
        auto next = [&](const char* label) {
            int x = (cell % 5) * 130 + 10, y = (cell / 5) * 100 + 10;
            ++cell;
            dc.SetTextColor(RGB(200, 210, 220));
            CRect lr(x, y + 78, x + 125, y + 96);
            dc.DrawText(label, -1, &lr, DT_LEFT | DT_SINGLELINE);
            return CRect(x, y, x + 120, y + 76);
        };
        CRect r = next("DrawDropArrow");
        DrawDropArrow(&dc, RGB(220, 220, 0), r.CenterPoint().x, r.CenterPoint().y);
        r = next("DrawLoadingDots");
        DrawLoadingDots(&dc, TRUE, r);
        r = next("FillDimRect");
        dc.FillSolidRect(&r, RGB(200, 120, 40));
        FillDimRect(&dc, CRect(r.left + 20, r.top + 10, r.right - 20, r.bottom - 10));
        r = next("FillGradientRoundRect");
        // The colour pair, the 45 and the 6 are passed as they stand; the cell's rect gives the
        // bounds.
        FillGradientRoundRect(&dc, RGB(160, 211, 255), RGB(130, 180, 200), 45, 6, r.left, r.top, r.right, r.bottom);
        r = next("FillTriangle");
        FillTriangle(&dc, POINT{r.left + 10, r.bottom - 10}, POINT{r.right - 10, r.bottom - 10},
                     POINT{r.CenterPoint().x, r.top + 5}, RGB(255, 73, 75));
        r = next("FillRectAlpha");
        FillRectAlpha(&dc, CRect(r.left + 10, r.top + 10, r.right - 30, r.bottom - 20), RGB(30, 210, 255),
                      RGB(255, 255, 0), 1, 160);
        FillRectAlpha(&dc, CRect(r.left + 40, r.top + 30, r.right - 5, r.bottom - 5), 1, RGB(255, 80, 80), 2, 255);
        r = next("FillCircleAA / FillCircle");
        FillCircleAA(&dc, r.left + 10, r.top + 10, 40, 40);
        FillCircle(&dc, r.left + 85, r.top + 35, RGB(60, 200, 101), 25, 180);
        r = next("DrawLineAA");
        DrawLineAA(&dc, POINT{r.left + 5, r.bottom - 5}, POINT{r.right - 5, r.top + 5}, RGB(255, 255, 255), 1);
        DrawLineAA(&dc, POINT{r.left + 5, r.top + 5}, POINT{r.right - 5, r.bottom - 20}, RGB(30, 210, 255), 3);
        r = next("DrawSmoothCurve");
        POINT pts[] = {{r.left + 5, r.bottom - 10}, {r.left + 35, r.top + 10}, {r.left + 70, r.bottom - 20},
                       {r.right - 5, r.top + 20}};
        DrawSmoothCurve(&dc, pts, 4, 0.5f);
        r = next("DrawDashedLine");
        for (int i = 0; i < 4; ++i)
            DrawDashedLine(&dc, r.left + 5, r.top + 10 + i * 18, r.right - 5, r.top + 10 + i * 18,
                           RGB(200, 210, 220), i * 2);
        r = next("DrawVerticalText");
        DrawVerticalText(&dc, "竖排文字", RGB(255, 255, 0), r, nullptr);
        r = next("DrawTextAA");
        LOGFONT lf;
        GetAppFont(105, 500)->GetLogFont(&lf);
        DrawTextAA(&dc, "期货行情 左", RGB(255, 255, 255), CRect(r.left, r.top, r.right, r.top + 25), 0, &lf);
        DrawTextAA(&dc, "居中 Center", RGB(255, 255, 255), CRect(r.left, r.top + 25, r.right, r.top + 50), 1, &lf);
        DrawTextAA(&dc, "右 Right", RGB(255, 255, 255), CRect(r.left, r.top + 50, r.right, r.bottom), 2, &lf);
        r = next("ShadeColor");
        // c starts from the same base colour each pass. The six swatches therefore show shade
        // amounts from -150 to 150 in steps of 60, side by side.
        for (int i = 0; i < 6; ++i) {
            COLORREF c = RGB(30, 120, 200);
            ShadeColor(c, -150 + i * 60);
            dc.FillSolidRect(r.left + i * 20, r.top + 10, 18, 50, c);
        }
        r = next("DrawOpenCloseBadge");
        // The badge is drawn at the viewport origin, so the origin is moved into the cell for each
        // badge. It is reset afterwards so that later cells use client coordinates.
        dc.SetViewportOrg(r.left, r.top);
        DrawOpenCloseBadge(&dc, TRUE, TRUE);
        dc.SetViewportOrg(r.left + 30, r.top);
        DrawOpenCloseBadge(&dc, FALSE, FALSE);
        dc.SetViewportOrg(0, 0);
        r = next("DrawCloseX");
        DrawCloseX(&dc, RGB(34, 73, 98), RGB(255, 255, 0), CRect(r.left + 10, r.top + 10, r.left + 34, r.top + 34));
        DrawCloseX(&dc, RGB(34, 73, 98), RGB(164, 176, 177), CRect(r.left + 50, r.top + 10, r.left + 74, r.top + 34));
        r = next("DrawRoundTextButton");
        // The larger font is selected only for the button text, and the label font is restored
        // afterwards.
        dc.SelectObject(GetAppFont(105, 500));
        DrawRoundTextButton(&dc, "确定", RGB(220, 220, 0), RGB(30, 35, 45), CRect(r.left + 10, r.top + 20, r.left + 92, r.top + 50),
                            RGB(220, 220, 0));
        dc.SelectObject(GetAppFont(90, 400));
        r = next("DrawRoundRectAA");
        DrawRoundRectAA(&dc, r.left + 5, r.top + 5, 50, 40, 8, RGB(255, 255, 255), 2, RGB(60, 90, 160), TRUE, 255);
        DrawRoundRectAA(&dc, r.left + 65, r.top + 15, 50, 40, 4, RGB(255, 200, 0), 1, 0, FALSE, 255);
        r = next("DrawTransparentBitmap");
        // Resource 7101 is the keyed bitmap that RegisterSheetPictures registers. It must be
        // registered before the sheet paints.
        DrawTransparentBitmap(&dc, 7101, CPoint(r.left + 20, r.top + 10));
        r = next("DrawResBitmap");
        DrawResBitmap(&dc, 7101, CRect(r.left + 20, r.top + 10, r.left + 60, r.top + 50), 0, 0);
        r = next("DrawImageCentered");
        // 7102 is the PNG glyph registered by RegisterSheetPictures. The unique_ptr deletes the
        // image after drawing.
        std::unique_ptr<Gdiplus::Image> png(LoadPngResource(7102));
        DrawImageCentered(&dc, png.get(), r.left, r.top, r.right, r.bottom);
    }
};

// Builds the two pictures the sheet draws from resources and registers them under the ids the
// sheet asks for.
void RegisterSheetPictures()
{
    QImage keyed(40, 40, QImage::Format_RGB32);
    keyed.fill(QColor(33, 43, 57));
    // The disc covers the points with (x - 20)^2 + (y - 20)^2 < 200, a radius of a little over 14
    // around the bitmap's centre.
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 35; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) < 200)
                keyed.setPixelColor(x, y, QColor(255, 180, 0));
    QByteArray bmp;
    QBuffer b1(&bmp);
    b1.open(QIODevice::WriteOnly);
    keyed.save(&b1, "BMP");
    // The BMP bytes are copied into a vector and registered as type BITMAP with id 7101.
    RegisterBinaryResource("BITMAP", 7101, std::vector<BYTE>(bmp.begin(), bmp.end()));
    QImage glyph(32, 32, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    // The two diagonals run from 4 to 27, drawing a cross on a transparent ground.
    for (int i = 4; i < 28; ++i) {
        glyph.setPixelColor(i, i, QColor(30, 210, 255));
        glyph.setPixelColor(31 - i, i, QColor(30, 210, 255));
    }
    QByteArray png;
    QBuffer b2(&png);
    b2.open(QIODevice::WriteOnly);
    glyph.save(&b2, "PNG");
    RegisterBinaryResource("PNG", 7102, std::vector<BYTE>(png.begin(), png.end()));
}

} // namespace

TEST(Screens, MessageBoxesOfEveryType)
{
    // Type 5 is left out; the four types saved here each show buttons.
    for (int type : {0, 1, 3, 4}) {
        uitest::RunSoon([type] {
            ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CMyMessageBox>() != nullptr; }));
            CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
            // The cursor is moved away so that no button is captured in its hover colour.
            SetCursorPos(-100, -100);
            std::string name = "messagebox_type" + std::to_string(type) + ".png";
            EXPECT_TRUE(SaveWindowPng(box->m_hWnd, ScreenPath(name.c_str()).c_str()));
            uitest::ExpectReferencePicture(ScreenPath(name.c_str()).c_str());
            // Escape closes the box so that the blocking MyMessageBox call below returns and the
            // loop can go on.
            uitest::Key(box, Qt::Key_Escape, "\x1b");
        });
        // The action above runs inside this modal call.
        MyMessageBox("您确实要删除该布局吗？删除以后无法恢复，请确认后继续操作。", "提示", type);
    }
}

TEST(Screens, InputDialogAndTip)
{
    CDlgInput dlg;
    dlg.m_strTitle = "输入名称";
    dlg.m_strValue = "我的工作区";
    uitest::RunSoon([] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgInput>() != nullptr; }));
        CDlgInput* d = uitest::FindVisible<CDlgInput>();
        EXPECT_TRUE(SaveWindowPng(d->m_hWnd, ScreenPath("input_dialog.png").c_str()));
        uitest::ExpectReferencePicture(ScreenPath("input_dialog.png").c_str());
        uitest::Key(d, Qt::Key_Escape, "\x1b");
    });
    dlg.DoModal();

    // The cursor sits inside the rect the tip is shown for, and the short tip is captured while it
    // stays there.
    SetCursorPos(150, 110);
    CZolvaTipWnd::ShowTip("上下拆分", CRect(100, 100, 200, 120));
    EXPECT_TRUE(SaveWindowPng(CZolvaTipWnd::Instance().m_hWnd, ScreenPath("tip_short.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("tip_short.png").c_str());
    // This text is long enough to make the tip wrap, and its picture is saved separately.
    CZolvaTipWnd::ShowTip("这是一段比较长的提示文字，用来展示提示窗口在超过三百像素宽度时自动换行的样子。",
                          CRect(100, 300, 200, 320));
    EXPECT_TRUE(SaveWindowPng(CZolvaTipWnd::Instance().m_hWnd, ScreenPath("tip_wrapped.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("tip_wrapped.png").c_str());
    // With the cursor far outside, the test waits up to a second for the tip to hide, so that it
    // does not remain for later tests.
    SetCursorPos(2000, 2000);
    uitest::PumpUntil([] { return !CZolvaTipWnd::Instance().IsWindowVisible(); }, 1000);
}

TEST(Screens, DrawingHelperSheet)
{
    // The resources must exist before the sheet is painted by the grab below.
    RegisterSheetPictures();
    HelperSheet sheet;
    ASSERT_TRUE(sheet.CreateEx(0, nullptr, "sheet", WS_POPUP, CRect(0, 0, 660, 420), nullptr, 0));
    // GrabWindow paints the sheet, and the check below requires a picture of the full 660-pixel
    // width.
    UiImage shot = GrabWindow(sheet.m_hWnd);
    ASSERT_EQ(shot.width, 660);
    EXPECT_TRUE(SaveImagePng(shot, ScreenPath("drawing_helpers.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("drawing_helpers.png").c_str());
    // The cells start at 10, so (2, 2) is outside every cell and shows only the background fill.
    EXPECT_EQ(shot.ColorAt(2, 2), RGB(20, 28, 38));
}
