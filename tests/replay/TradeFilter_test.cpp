/*
 * Checks FilterTradeRows, which picks the trades a TradeFilter passes from a list and returns them
 * newest first. It also checks the CDlgGJFilter popup, where those options are chosen. The fixture
 * keeps six trades alive and hands the filter raw pointers to them, so a test can change a trade
 * before calling Rows. A result filter also brings in the openings that a passing close ends:
 * openings of the same breed and month in the other direction, taken until their volume reaches
 * the close's. The dialog tests script clicks from inside its modal loop and then read back the
 * options and breed codes it leaves.
 */
#include "replay/TradeFilter.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Screenshot.h"
#include "replay/DlgGJFilter.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

// Trades in ascending Id: two openings of RB1810, a profitable close, a
// losing SR close, a break-even close and an opening of another month.
class FilterRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        Add(1, "RB", "1810", 'B', 'O', 2, 0);
        Add(2, "RB", "1810", 'B', 'O', 5, 0);  // larger than the close: still taken whole
        Add(3, "RB", "1901", 'B', 'O', 1, 0);
        Add(4, "RB", "1810", 'S', 'C', 3, 120);
        Add(5, "SR", "901", 'B', 'C', 1, -40);
        Add(6, "RB", "1810", 'S', 'C', 1, 0);
    }
    void Add(std::int64_t id, const char* breed, const char* month, char dir, char offset, int volume, double profit)
    {
        auto t = std::make_unique<TradeDetail>();
        t->Id = id;
        t->BreedCode = breed;
        t->Month = month;
        t->Direction = dir;
        t->Offset = offset;
        t->Volume = volume;
        t->CloseProfit = profit;
        // Trading day follows Id, one day apart. So the table's range 20180905 to 20180907 keeps
        // ids 2, 3 and 4, which shows that both ends are inclusive.
        t->TradingDay = 20180903 + static_cast<int>(id);
        // candidates only borrows the trades while owned keeps each one alive, so edits made
        // through owned reach the filter.
        candidates.push_back(t.get());
        owned.push_back(std::move(t));
    }
    std::vector<std::int64_t> Rows(int direction, int openClose, int result,
                                   std::vector<CString> codes = {"RB", "SR"}, int start = 0, int end = 99999999)
    {
        // The options are plain numbers, as the table bears out: direction 1 means buys and 2
        // sells; openClose 1 means openings and 2 closings; result 1 means profitable and 2
        // losing; 0 leaves that option open.
        TradeFilter filter{true, direction, openClose, result, codes};
        std::vector<std::int64_t> ids;
        for (TradeDetail* t : FilterTradeRows(candidates, filter, start, end))
            ids.push_back(t->Id);
        return ids;
    }

    std::vector<std::unique_ptr<TradeDetail>> owned;
    std::vector<TradeDetail*> candidates;
};

TEST_F(FilterRows, RulesAsATable)
{
    using Ids = std::vector<std::int64_t>;
    struct Case {
        const char* name;
        Ids rows;
        Ids expected;
    };
    const Case cases[] = {
        {"no filter: newest first", Rows(0, 0, 0), {6, 5, 4, 3, 2, 1}},
        {"buys", Rows(1, 0, 0), {5, 3, 2, 1}},
        {"sells", Rows(2, 0, 0), {6, 4}},
        {"openings", Rows(0, 1, 0), {3, 2, 1}},
        {"closings", Rows(0, 2, 0), {6, 5, 4}},
        {"profitable closes bring their openings", Rows(0, 0, 1), {4, 2}},
        {"profitable closings only", Rows(0, 2, 1), {4}},
        {"openings never pass a result", Rows(0, 1, 1), {}},
        {"losing", Rows(0, 0, 2), {5}},
        {"breeds", Rows(0, 0, 0, {"SR"}), {5}},
        {"no breed selected", Rows(0, 0, 0, {}), {}},
        {"date range", Rows(0, 0, 0, {"RB", "SR"}, 20180905, 20180907), {4, 3, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rows, c.expected) << c.name;
}

// owned[1] is id 2. At volume 1 it no longer covers close 4's volume of 3, so id 1 with its 2 is
// taken too. RB1901 (id 3) stays out although it lies between them.
TEST_F(FilterRows, OpeningsAreTakenUntilTheyCoverTheClose)
{
    owned[1]->Volume = 1;  // 1 + 2 reach the close's 3
    EXPECT_EQ(Rows(0, 0, 1), (std::vector<std::int64_t>{4, 1, 2}));
}

// owned[1] is id 2 and owned[3] is the close, id 4. The first expectation keeps only id 1 even
// though its 2 do not reach 3, so a close takes only the openings that match.
TEST_F(FilterRows, OnlyOpeningsInTheOtherDirectionBelongToAClose)
{
    owned[1]->Direction = 'S';  // a short opening of RB1810 between the long one and the sell close
    EXPECT_EQ(Rows(0, 0, 1), (std::vector<std::int64_t>{4, 1})) << "a sell close ends bought contracts only";
    owned[3]->Direction = 'B';  // the close now buys back: it ends the short position
    EXPECT_EQ(Rows(0, 0, 1), (std::vector<std::int64_t>{4, 2}));
}

TEST(DlgGJFilter, ClicksChooseOptionsAndBreeds)
{
    CDlgGJFilter dialog(nullptr);
    dialog.m_breeds = {{"螺纹钢", "RB"}, {"白糖", "SR"}, {"铜", "CU"}};
    dialog.m_active = true;
    dialog.m_codes = {"SR"};
    dialog.m_anchor = CPoint(800, 100);
    uitest::RunSoon([&dialog] {
        ASSERT_TRUE(uitest::PumpUntil([&dialog] { return dialog.IsWindowVisible() != FALSE; }));
        // Breed indexes start at 1 because BreedRect(0) is the select-all toggle. SR, second in
        // m_breeds, becomes 2, and m_codes is emptied once it has been read.
        EXPECT_EQ(dialog.m_selected, (std::set<int>{2}));
        EXPECT_TRUE(dialog.m_codes.empty());
        CRect window;
        dialog.GetWindowRect(&window);
        // The popup's right edge sits on the anchor's x. With breeds it is 30 taller than the 160
        // of the second test, which has none.
        EXPECT_EQ(window.left, 800 - 320);
        EXPECT_EQ(window.Height(), 30 + 160);
        UiImage image = GrabWindow(dialog.GetSafeHwnd());
        const CRect all = dialog.OptionRect(0, 0);  // "全部" is the chosen direction
        EXPECT_EQ(image.ColorAt(all.left + 6, all.top + 1), RGB(220, 220, 0));
        EXPECT_EQ(image.ColorAt(all.left + 2, all.top + 1), RGB(45, 57, 83));
        auto click = [&dialog](const CRect& r) { uitest::MousePress(&dialog, QPoint(r.CenterPoint().x, r.CenterPoint().y)); };
        // Row 0 of the options is the direction and row 2 the closing result; the column clicked
        // becomes the value.
        click(dialog.OptionRect(0, 2));
        click(dialog.OptionRect(2, 1));
        EXPECT_EQ(dialog.Direction, 2);
        EXPECT_EQ(dialog.ClosingResult, 1);
        click(dialog.BreedRect(0));  // not all selected: selects all
        EXPECT_EQ(dialog.m_selected.size(), 3u);
        click(dialog.BreedRect(0));  // all selected: clears
        EXPECT_TRUE(dialog.m_selected.empty());
        // From nothing selected, CU (3) and RB (1) are picked. Reset then restores direction 0 and
        // all three breeds, and the later click on 2 takes SR away, leaving RB and CU for OK.
        click(dialog.BreedRect(3));
        click(dialog.BreedRect(1));
        click(dialog.ResetRect());
        EXPECT_EQ(dialog.Direction, 0);
        EXPECT_EQ(dialog.m_selected.size(), 3u);
        click(dialog.BreedRect(2));
        click(dialog.OkRect());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_codes, (std::vector<CString>{"RB", "CU"}));
}

TEST(DlgGJFilter, WithoutBreedsIsShortAndAClickOutsideCancels)
{
    CDlgGJFilter dialog(nullptr);
    dialog.m_anchor = CPoint(500, 50);
    uitest::RunSoon([&dialog] {
        ASSERT_TRUE(uitest::PumpUntil([&dialog] { return dialog.IsWindowVisible() != FALSE; }));
        CRect window;
        dialog.GetWindowRect(&window);
        EXPECT_EQ(window.Height(), 160);
        EXPECT_EQ(dialog.BreedLines(), 0);
        // A press left of the popup, outside its window, ends it with IDCANCEL.
        uitest::MousePress(&dialog, QPoint(-20, 10));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
