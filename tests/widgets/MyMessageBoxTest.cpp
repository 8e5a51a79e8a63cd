/*
 * Tests the custom modal message box by scheduling an action that runs once the box is on screen,
 * then checking the value the blocking MyMessageBox call returns. RunBox handles every run, and
 * the helpers build the actions: a click on a laid-out button, a key press, or a click on the
 * close box. The tests check the result of each button, Enter, Escape and the close box for each
 * type, along with the geometry of the close box and buttons. They also check the caption and its
 * default, that opening the box releases another window's mouse capture, and some painted pixels.
 */
#include "widgets/MyMessageBox.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screenshot.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Action = std::function<void(CMyMessageBox*)>;

// Runs MyMessageBox and performs the action on the open box.
int RunBox(int type, Action action, const char* caption = nullptr)
{
    // The action has to be scheduled before MyMessageBox is called, because that call blocks until
    // the box closes. The lambda then waits for the box to appear before acting on it.
    uitest::RunSoon([action] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CMyMessageBox>() != nullptr; }));
        CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
        GrabWindow(box->m_hWnd);   // paints: the button rectangles are laid out
        action(box);
    });
    // The return value is the box's result code. The action must end the box, or this call does
    // not come back.
    return MyMessageBox("消息正文", caption, type);
}

Action ClickButton(int index)
{
    return [index](CMyMessageBox* box) {
        // A type with fewer buttons than the requested index fails here, instead of indexing past
        // m_buttons.
        ASSERT_LT(index, static_cast<int>(box->m_buttons.size()));
        // The press lands at the centre of the button's laid-out rectangle, in the box's own
        // coordinates.
        CPoint c = box->m_buttons[index].rect.CenterPoint();
        uitest::MousePress(box, QPoint(c.x, c.y));
    };
}

Action Press(int key, const char* text)
{
    return [key, text](CMyMessageBox* box) { uitest::Key(box, key, QString::fromLatin1(text)); };
}

Action ClickClose()
{
    return [](CMyMessageBox* box) {
        CPoint c = box->m_rcClose.CenterPoint();
        uitest::MousePress(box, QPoint(c.x, c.y));
    };
}

} // namespace

TEST(MyMessageBox, ResultTable)
{
    struct Case {
        int type;
        std::vector<int> buttons;   // result of clicking each button
        int enter;
    };
    // Type 5 has no buttons, so only Enter, Escape and the close box are tried for it, and Enter
    // yields IDCANCEL.
    const Case cases[] = {
        {0, {IDOK}, IDOK},
        {1, {IDOK, IDCANCEL}, IDOK},
        {3, {IDYES, IDNO, IDCANCEL}, IDYES},
        {4, {IDYES, IDNO}, IDYES},
        {5, {}, IDCANCEL},
    };
    // Each case runs the box once per button and then three more times. Escape and the close box
    // must give IDCANCEL for every type.
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.buttons.size(); ++i)
            EXPECT_EQ(RunBox(c.type, ClickButton(static_cast<int>(i))), c.buttons[i]) << "type " << c.type << " button " << i;
        EXPECT_EQ(RunBox(c.type, Press(Qt::Key_Return, "\r")), c.enter) << "type " << c.type << " Enter";
        EXPECT_EQ(RunBox(c.type, Press(Qt::Key_Escape, "\x1b")), IDCANCEL) << "type " << c.type << " Escape";
        EXPECT_EQ(RunBox(c.type, ClickClose()), IDCANCEL) << "type " << c.type << " close box";
    }
}

TEST(MyMessageBox, LayoutCaptionAndCapture)
{
    CWnd holder;
    ASSERT_TRUE(holder.CreateEx(0, nullptr, "h", WS_POPUP | WS_VISIBLE, CRect(0, 0, 30, 30), nullptr, 0));
    // Another window holds the mouse capture before the box opens. The action records whether the
    // capture has gone while the box is up.
    holder.SetCapture();
    CString caption;
    CRect client, close;
    std::vector<CRect> buttons;
    bool captureGone = false;
    RunBox(3, [&](CMyMessageBox* box) {
        captureGone = GetCapture() == nullptr;
        caption = box->m_strCaption;
        box->GetClientRect(&client);
        close = box->m_rcClose;
        for (auto& b : box->m_buttons)
            buttons.push_back(b.rect);
        uitest::Key(box, Qt::Key_Escape, "\x1b");
    }, "标题");
    EXPECT_TRUE(captureGone);
    EXPECT_EQ(caption, "标题");
    int W = client.Width(), H = client.Height();
    // The close box is 16 by 16, placed 16 pixels in from the right edge and 8 down from the top.
    EXPECT_EQ(close, CRect(W - 32, 8, W - 16, 24));
    ASSERT_EQ(buttons.size(), 3u);
    // The buttons are 82 wide on a 90 pitch and centred. With W = 400 and three buttons, first =
    // 200 - 135 + 4 = 69, giving buttons at 69, 159 and 249, each 30 high and ending 20 above the
    // bottom.
    int first = static_cast<int>(W / 2.0 - 3 * 45) + 4;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i], CRect(first + 90 * i, H - 50, first + 90 * i + 82, H - 20));
    RunBox(0, [&](CMyMessageBox* box) {
        caption = box->m_strCaption;
        uitest::Key(box, Qt::Key_Escape, "\x1b");
    });
    EXPECT_EQ(caption, "WQClient") << "the application title by default";
}

TEST(MyMessageBox, PaintsItsColoursAndRoundedCorners)
{
    UiImage shot;
    RunBox(1, [&](CMyMessageBox* box) {
        // The cursor is moved off the screen so that no button is drawn in a hover state, and
        // Invalidate makes the grab repaint the whole box.
        SetCursorPos(-100, -100);
        box->Invalidate();
        shot = GrabWindow(box->m_hWnd);
        uitest::Key(box, Qt::Key_Escape, "\x1b");
    });
    ASSERT_GT(shot.width, 100);
    // The top-left pixel is fully transparent, which is how the rounded corner shows up.
    EXPECT_EQ(shot.AlphaAt(0, 0), 0);
    EXPECT_EQ(shot.ColorAt(shot.width / 2, 60), RGB(34, 73, 98));
    EXPECT_EQ(shot.ColorAt(shot.width / 2, 49), RGB(164, 176, 177)) << "separator";
    // Type 1 has two buttons, so the first one starts at width / 2 - 2 * 45 + 4. The second check,
    // at +93, lands 3 pixels inside the second button, 90 further right.
    int firstLeft = static_cast<int>(shot.width / 2.0 - 90) + 4;
    EXPECT_EQ(shot.ColorAt(firstLeft + 3, shot.height - 48), RGB(220, 220, 0));
    EXPECT_EQ(shot.ColorAt(firstLeft + 93, shot.height - 48), RGB(130, 150, 170));
}
