// The pop-up list: choice, cancel, separators, the upward direction and the
// delete marks with their listener.
#include "widgets/PopupList.h"

#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for the list's owner. It records each delete request and gives the preset answer.
class DeleteListener : public IPopupListListener {
public:
    bool answer = true;
    std::vector<std::pair<CString, CString>> calls;
    // Returning true accepts the deletion; false keeps the entry.
    bool OnDeleteItem(CString key, CString text) override
    {
        calls.emplace_back(key, text);
        return answer;
    }
};

// Runs the list and hands it, once shown, to the driver.
CString RunList(CPopupList& list, int x, int y, CString& text, const std::function<void(CPopupList*)>& drive)
{
    // The driver is scheduled before Popup because Popup blocks until the list closes.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CPopupList>() != nullptr; }));
        drive(uitest::FindVisible<CPopupList>());
    });
    // Popup returns the chosen key and writes the chosen text into text. Cancelling leaves text as
    // it was.
    return list.Popup(x, y, text);
}

QPoint Center(const CRect& r)
{
    const CPoint c = r.CenterPoint();
    return QPoint(c.x, c.y);
}

TEST(PopupList, ClickOnEntryReturnsItsKeyAndText)
{
    CPopupList list;
    list.AddItem(0, "1000", "5秒");
    // A type-1 item with empty key and text is a separator.
    list.AddItem(1, "", "");
    list.AddItem(0, "6001", "设置");
    CString text = "unchanged";
    CRect window;
    const CString key = RunList(list, 100, 50, text, [&](CPopupList* l) {
        l->GetWindowRect(&window);
        // The click goes to the third item, the settings entry, past the separator.
        uitest::MousePress(l, Center(l->m_items[2].rect));
    });
    EXPECT_EQ(key, "6001");
    EXPECT_EQ(text, "设置");
    // Stacked from 10: 30 + 10 + 30, and 10 below.
    EXPECT_EQ(window.TopLeft(), CPoint(100, 50));
    // One entry, a separator and another entry give 90 pixels of window height.
    EXPECT_EQ(window.Height(), 90);
    EXPECT_GE(window.Width(), 100);
}

TEST(PopupList, SeparatorsAndOutsideClicksChooseNothing)
{
    CPopupList list;
    list.AddItem(1, "", "");
    list.AddItem(1, "", "");
    CString text = "unchanged";
    bool openAfterSeparator = false;
    const CString key = RunList(list, 0, 0, text, [&](CPopupList* l) {
        // Clicking a separator must not close the list, which the pump and the visibility check
        // confirm.
        uitest::MousePress(l, Center(l->m_items[0].rect));
        uitest::Pump(20);
        openAfterSeparator = l->IsWindowVisible() != FALSE;
        // A press well outside the list closes it with no choice.
        uitest::MousePress(l, QPoint(-30, 400));
    });
    EXPECT_TRUE(openAfterSeparator);
    EXPECT_TRUE(key.IsEmpty());
    EXPECT_EQ(text, "unchanged");
}

TEST(PopupList, UpwardListEndsAtThePointAndFixedWidthHolds)
{
    CPopupList list;
    // Direction 2 opens the list upward from the given point.
    list.m_nDirection = 2;
    list.AddItem(0, "a", "一");
    CRect window;
    CString text;
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CPopupList>() != nullptr; }));
        CPopupList* l = uitest::FindVisible<CPopupList>();
        l->GetWindowRect(&window);
        uitest::MousePress(l, QPoint(-5, -5));
    });
    // The fourth argument fixes the width at 240, and the press outside the list cancels it.
    EXPECT_TRUE(list.Popup(200, 400, text, 240).IsEmpty());
    // With one entry the list is 20 + 30 = 50 high, so its bottom sits at y = 400.
    EXPECT_EQ(window, CRect(200, 400 - 50, 440, 400));
}

TEST(PopupList, DeleteMarkAsksTheListenerAndDropsOnlyAcceptedEntries)
{
    struct Case {
        bool answer;
        size_t left;
    };
    // One run in which the listener accepts the deletion and one in which it refuses.
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        DeleteListener listener;
        listener.answer = c.answer;
        CPopupList list;
        list.m_pListener = &listener;
        // The trailing true gives the item a delete mark.
        list.AddItem(0, "k1", "相册一", true);
        list.AddItem(0, "k2", "相册二", true);
        CString text;
        size_t count = 0;
        int height = 0;
        const CString key = RunList(list, 0, 0, text, [&](CPopupList* l) {
            ASSERT_FALSE(l->m_items[0].deleteRect.IsRectEmpty());
            // The mark is 26 pixels square, 2 in from the item's right edge. Its top of 12 matches
            // the first row starting at 10.
            EXPECT_EQ(l->m_items[0].deleteRect,
                      CRect(l->m_items[0].rect.right - 28, 12, l->m_items[0].rect.right - 2, 38));
            uitest::MousePress(l, Center(l->m_items[0].deleteRect));
            uitest::Pump(20);
            count = l->m_items.size();
            CRect rc;
            l->GetWindowRect(&rc);
            height = rc.Height();
            // After the delete, item 0 is the second entry if the deletion was accepted, or still
            // the first if it was refused.
            uitest::MousePress(l, Center(l->m_items[0].rect));
        });
        ASSERT_EQ(listener.calls.size(), 1u);
        EXPECT_EQ(listener.calls[0].first, "k1");
        EXPECT_EQ(listener.calls[0].second, "相册一");
        EXPECT_EQ(count, c.left);
        // The list shrinks by 30 per removed entry, keeping its fixed 20 pixels.
        EXPECT_EQ(height, 20 + 30 * static_cast<int>(c.left));
        EXPECT_EQ(key, c.answer ? "k2" : "k1");
    }
}

TEST(PopupList, DeletingTheLastEntryLeavesAnEmptyOpenList)
{
    DeleteListener listener;
    CPopupList list;
    list.m_pListener = &listener;
    list.AddItem(0, "only", "唯一", true);
    CString text;
    int height = 0;
    bool open = false;
    const CString key = RunList(list, 0, 0, text, [&](CPopupList* l) {
        uitest::MousePress(l, Center(l->m_items[0].deleteRect));
        uitest::Pump(20);
        CRect rc;
        l->GetWindowRect(&rc);
        height = rc.Height();
        open = l->IsWindowVisible() != FALSE;
        // (5, 5) is in the padding of an empty list, so no entry is chosen and the key stays
        // empty.
        uitest::MousePress(l, QPoint(5, 5));
    });
    EXPECT_TRUE(open);
    // With no entries left, the list keeps only its 20 pixels of padding.
    EXPECT_EQ(height, 20);
    EXPECT_TRUE(key.IsEmpty());
}

TEST(PopupList, WithoutListenerTheMarkDoesNothing)
{
    CPopupList list;
    list.AddItem(0, "x", "项", true);
    CString text;
    size_t count = 0;
    const CString key = RunList(list, 0, 0, text, [&](CPopupList* l) {
        uitest::MousePress(l, Center(l->m_items[0].deleteRect));
        uitest::Pump(20);
        count = l->m_items.size();
        // The press outside cancels the list, so the key stays empty.
        uitest::MousePress(l, QPoint(-5, -5));
    });
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(key.IsEmpty());
}

}  // namespace
