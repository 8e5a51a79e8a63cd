/*
 * Tests the custom edit's cue text against its Qt line edit. The fixture makes a popup parent
 * holding a CMyEdit and a plain CEdit, sets the edit's colours and background brush through its
 * members, and starts with focus on the plain edit. The tests check that the cue stays a
 * placeholder and is never the edit's text, and that the shown text colour stays m_clrText.
 */
#include "widgets/MyEdit.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screenshot.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct EditFixture : ::testing::Test {
    CWnd parent;
    CMyEdit edit;
    CEdit other;
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
        ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 34), &parent, 100));
        ASSERT_TRUE(other.Create(WS_VISIBLE | WS_BORDER, CRect(10, 50, 200, 74), &parent, 101));
        edit.m_clrBk = RGB(20, 30, 40);
        edit.m_clrText = RGB(250, 250, 250);
        edit.m_clrCue = RGB(120, 120, 120);
        // The brush is built from m_clrBk so the background matches the colour the test sets.
        edit.m_brBk.CreateSolidBrush(edit.m_clrBk);
        SetForegroundWindow(parent.m_hWnd);
        other.SetFocus();
    }
    CString Text() const
    {
        CString t;
        edit.GetWindowText(t);
        return t;
    }
    QColor ShownTextColour()
    {
        // Grabbing the parent forces a paint first, so the palette read afterwards is the one used
        // for drawing.
        GrabWindow(parent.m_hWnd);
        return uitest::WidgetOf(&edit)->palette().color(QPalette::Text);
    }
};

} // namespace

TEST_F(EditFixture, CueIsABannerNeverTheText)
{
    int changes = 0;
    // Connected before SetCueText, so a text change made by setting the cue would also be counted.
    QObject::connect(qobject_cast<QLineEdit*>(uitest::WidgetOf(&edit)), &QLineEdit::textChanged,
                     [&] { ++changes; });
    edit.SetCueText("请输入合约");
    auto* line = qobject_cast<QLineEdit*>(uitest::WidgetOf(&edit));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Text(), "") << "the cue is not the edit's text";
    EXPECT_EQ(line->placeholderText(), QString::fromUtf8(u8"请输入合约"));
    // The placeholder is drawn in m_clrCue, grey 120, while typed text uses m_clrText.
    EXPECT_EQ(line->palette().color(QPalette::PlaceholderText), QColor(120, 120, 120));
    EXPECT_EQ(ShownTextColour(), QColor(250, 250, 250));
    EXPECT_EQ(uitest::WidgetOf(&edit)->palette().color(QPalette::Base), QColor(20, 30, 40));
    uitest::Click(&edit, QPoint(5, 5));
    other.SetFocus();
    ASSERT_TRUE(uitest::PumpUntil([&] { return GetFocus() == other.m_hWnd; }));
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(changes, 0) << "clicking in and leaving changes no text";
}

TEST_F(EditFixture, TypedCueTextIsKeptAsText)
{
    edit.SetCueText("abc");
    edit.SetFocus();
    ASSERT_TRUE(uitest::PumpUntil([&] { return GetFocus() == edit.m_hWnd; }));
    uitest::TypeText(&edit, "abc");
    other.SetFocus();
    ASSERT_TRUE(uitest::PumpUntil([&] { return GetFocus() == other.m_hWnd; }));
    EXPECT_EQ(ShownTextColour(), QColor(250, 250, 250));
    uitest::Click(&edit, QPoint(5, 5));
    // Typed text equal to the cue is real text, so clicking back in must not clear it.
    EXPECT_EQ(Text(), "abc") << "a click keeps what the user typed";
}

TEST_F(EditFixture, SetCueTextKeepsExistingText)
{
    edit.SetWindowText("IF2409");
    edit.SetCueText("代码");
    // Setting a cue on an edit that already has text leaves the text and its colour unchanged.
    EXPECT_EQ(Text(), "IF2409");
    EXPECT_EQ(ShownTextColour(), QColor(250, 250, 250));
}
