// Saved layouts: the save dialog's name checks, the files on disk, and the
// chooser's rename and delete.
#include "widgets/DlgInput.h"
#include "widgets/DlgSaveLayout.h"
#include "widgets/ShellResources.h"
#include "widgets/SavedLayouts.h"
#include "widgets/SpliterLayout.h"
#include "widgets/WndSpliterTemplate.h"
#include "shell/WorkspaceResources.h"

#include "platform/base/CArchive.h"
#include "tests/common/TestProgramDir.h"
#include "tests/shell/FakeWorkspace.h"
#include "tests/shell/SystemBoxAnswer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Converts a CRect's centre point to the QPoint that the uitest mouse helpers take. For example,
// CRect(0, 0, 10, 20) gives QPoint(5, 10).
QPoint Center(const CRect& r)
{
    const CPoint c = r.CenterPoint();
    return QPoint(c.x, c.y);
}

// Each test gets a fresh TestProgramDir. SetUp runs the event loop once and creates the quotepage
// layout folder under user/layout, where the tests below expect layout files to be listed, written
// and read.
class SavedLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        folder = dir.path() + "/user/layout/quotepage";
        std::filesystem::create_directories(folder);
    }
    // Touch writes a one-byte file. Only its name and kind matter to the listing, not its content.
    void Touch(const char* name) { std::ofstream(folder + "/" + name) << "x"; }
    bool Exists(const char* name) { return std::filesystem::exists(folder + "/" + name); }
    TestProgramDir dir;
    std::string folder;
};

// Only chart.lyt may be listed: notes.txt has another extension, ".lyt" has an empty title, and
// sub.lyt is a folder, not a file.
TEST_F(SavedLayoutsTest, NamesAreFileTitlesAndBadNamesAreRefused)
{
    Touch("chart.lyt");
    Touch("notes.txt");
    Touch(".lyt");
    std::filesystem::create_directory(folder + "/sub.lyt");
    EXPECT_EQ(ListSavedLayoutNames(), (std::vector<CString>{"chart"})) << "only layout files, which can be loaded";
    for (const char* bad : {"my layout", "a/b", "..\\x", "c:d", "q?", "a*", "\"q\"", "<", ">", "|"})
        EXPECT_FALSE(CDlgSaveLayout::IsValidName(bad)) << bad;
    EXPECT_TRUE(CDlgSaveLayout::IsValidName("我的布局1"));
}

TEST_F(SavedLayoutsTest, SaveDialogChecksTheName)
{
    Touch("chart.lyt");
    // One case is the text typed into the name box, the message box text expected with the label
    // of the button that answers it, and what DoModal must return.
    struct Case {
        const char* typed;
        const char16_t* expectedText;   // null: accepted at once
        const char16_t* answer;
        int result;
    };
    // A refused name leaves the dialog open, so the driver below ends it with IDCANCEL. That is
    // why the two refusals and the declined overwrite all expect IDCANCEL.
    const Case cases[] = {
        {"my layout", u"名称包含无效字符", u"确定", IDCANCEL},
        {"   ", u"名称不能为空", u"确定", IDCANCEL},
        {"chart", u"该布局文件已经存在，您确实要覆盖吗?", u"取消", IDCANCEL},
        {"chart", u"该布局文件已经存在，您确实要覆盖吗?", u"确定", IDOK},
        {"Chart", nullptr, nullptr, IDOK},  // another file: names keep their case
        {" 日盘 ", nullptr, nullptr, IDOK},
    };
    // Each case gets a new dialog preset to the same name. The dialog is driven from RunSoon
    // because DoModal does not return until the dialog ends.
    for (const Case& c : cases) {
        CDlgSaveLayout dlg;
        dlg.m_strName = "工作区1";
        QString shown;
        CString preset;
        size_t listed = 0;
        uitest::RunSoon([&] {
            ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgSaveLayout>() != nullptr; }));
            CDlgSaveLayout* d = uitest::FindVisible<CDlgSaveLayout>();
            d->GetDlgItemText(IDC_LAYOUT_NAME, preset);
            // One name is expected, because the folder holds only chart.lyt when the dialog opens.
            listed = d->m_names.size();
            d->SetDlgItemText(IDC_LAYOUT_NAME, c.typed);
            // The answer is queued before the OK command, because the SendMessage below does not
            // return while the message box is open. The queued callback answers the box from
            // inside the box's own loop.
            if (c.expectedText)
                AnswerSystemBox(&shown, c.answer);
            d->SendMessage(WM_COMMAND, IDOK, 0);
            // Still visible means OK was refused. Ending the dialog here lets DoModal return.
            if (d->IsWindowVisible())
                d->EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.typed;
        EXPECT_EQ(preset, "工作区1");
        EXPECT_EQ(listed, 1u);
        if (c.expectedText) {
            EXPECT_EQ(shown, QString::fromUtf16(c.expectedText)) << c.typed;
        }
        if (c.result == IDOK) {
            // Accepted names are stored trimmed: " 日盘 " must come back as "日盘".
            EXPECT_EQ(dlg.m_strName, CString(c.typed).Trim()) << c.typed;
        }
    }
}

TEST_F(SavedLayoutsTest, LayoutFileRoundTripsAndMissingFilesLeaveTheLayout)
{
    FakeWorkspace workspace;
    FakeWorkspace other;
    ASSERT_TRUE(workspace.CreateEx(0, nullptr, "ws", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    CSpliterLayout& layout = workspace.m_layout;
    layout.ResetSingle();
    layout.SetGrid(2, 2);
    std::string first;
    // WriteSavedLayout hands the callback an archive, and the bytes end up in <name>.lyt inside
    // the layout folder.
    ASSERT_TRUE(WriteSavedLayout("day", [&](CArchive& ar) { layout.Serialize(ar); }));
    first = TestProgramDir::ReadFile(folder + "/day.lyt");
    // Head and root kind, three split records, four leaves with their pane
    // records.
    EXPECT_EQ(first.size(), 5u + 4 + (4 + 4 + 8 + 4 + 4) * 3 + (4 + 4) * 4);

    CSpliterLayout& loaded = other.m_layout;
    ASSERT_TRUE(ReadSavedLayout("day", [&](CArchive& ar) { loaded.Serialize(ar); }));
    ASSERT_TRUE(WriteSavedLayout("copy", [&](CArchive& ar) { loaded.Serialize(ar); }));
    // The copy must equal the first file byte for byte. This shows that Serialize reads back
    // everything it wrote.
    EXPECT_EQ(TestProgramDir::ReadFile(folder + "/copy.lyt"), first);

    bool called = false;
    // A missing file, a read path that climbs out of the folder and a write path that does the
    // same must all return false before the callback runs.
    EXPECT_FALSE(ReadSavedLayout("missing", [&](CArchive&) { called = true; }));
    EXPECT_FALSE(ReadSavedLayout("../../x", [&](CArchive&) { called = true; }));
    EXPECT_FALSE(WriteSavedLayout("../escape", [&](CArchive&) { called = true; }));
    EXPECT_FALSE(called);
    // The failed reads leave the loaded layout in place: its root is still set.
    EXPECT_NE(loaded.m_pRoot, nullptr);
}

class ChooserTest : public SavedLayoutsTest {
protected:
    // Opens the chooser on the saved-layouts tab with the first item selected
    // and lets act() drive it; the chooser is cancelled afterwards.
    void OnSavedTab(const std::function<void(CWndSpliterTemplate*)>& act)
    {
        CWndSpliterTemplate chooser;
        uitest::RunSoon([&] {
            ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CWndSpliterTemplate>() != nullptr; }));
            CWndSpliterTemplate* t = uitest::FindVisible<CWndSpliterTemplate>();
            CRect client;
            t->GetClientRect(&client);
            // LayoutItems is run before the tab press so that m_rcTabs is set. It is run again
            // afterwards so that m_itemRects describe the saved-layouts tab, the second tab.
            t->LayoutItems(client);
            uitest::MousePress(t, Center(t->m_rcTabs[1]));
            t->LayoutItems(client);
            act(t);
            // A press at (-5, -5), outside the client area, is how the chooser is closed when
            // act() left it open. Without it, chooser.DoModal would not return.
            if (t->IsWindowVisible())
                uitest::MousePress(t, QPoint(-5, -5));
        });
        chooser.DoModal();
    }
};

// The delete box of item 0 belongs to a.lyt: after the confirmation is answered, one name remains
// and only a.lyt is gone from the folder.
TEST_F(ChooserTest, DeleteAsksAndRemovesTheFile)
{
    Touch("a.lyt");
    Touch("b.lyt");
    QString asked;
    size_t left = 0;
    OnSavedTab([&](CWndSpliterTemplate* t) {
        AnswerSystemBox(&asked, u"确定");
        uitest::MousePress(t, Center(t->DeleteBox(0)));
        left = t->m_names.size();
    });
    EXPECT_EQ(asked, QString::fromUtf16(u"您确实要删除该布局吗?"));
    EXPECT_EQ(left, 1u);
    EXPECT_FALSE(Exists("a.lyt"));
    EXPECT_TRUE(Exists("b.lyt"));
}

// Pressing Load brings up a prompt, which is answered, and the chooser must still be visible
// afterwards.
TEST_F(ChooserTest, LoadWithoutSelectionAsksForOneAndStaysOpen)
{
    Touch("a.lyt");
    QString asked;
    bool open = false;
    OnSavedTab([&](CWndSpliterTemplate* t) {
        AnswerSystemBox(&asked, u"确定");
        uitest::MousePress(t, Center(t->m_rcLoad));
        open = t->IsWindowVisible() != FALSE;
    });
    EXPECT_EQ(asked, QString::fromUtf16(u"请选择一个布局"));
    EXPECT_TRUE(open);
}

TEST_F(ChooserTest, RenameMovesTheFileAndRefusesPathsAndDuplicates)
{
    struct Case {
        const char16_t* typed;
        const char16_t* refusal;   // null: renamed
        const char* title;         // the first layout's name afterwards
    };
    // The path text is refused as invalid and "b" as a duplicate, so "a" keeps its name. "B"
    // differs from "b" only in case and is taken, as is a name in Chinese.
    const Case cases[] = {
        {u"..\\..\\evil", u"名称包含无效字符", "a"},
        {u"b", u"该名称布局已经存在", "a"},
        {u"B", nullptr, "B"},
        {u"早盘", nullptr, "早盘"},
    };
    for (const Case& c : cases) {
        // The folder is rebuilt for each case, so a rename from an earlier case does not carry
        // over.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Touch("a.lyt");
        Touch("b.lyt");
        QString refusal;
        OnSavedTab([&](CWndSpliterTemplate* t) {
            // Item 0 is selected first. The input dialog's handler is queued before the Rename
            // press, because that press opens the dialog modally and does not return until it
            // ends.
            uitest::MousePress(t, Center(t->m_itemRects[0]));
            uitest::RunSoon([&] {
                ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgInput>() != nullptr; }));
                CDlgInput* input = uitest::FindVisible<CDlgInput>();
                // The edit is emptied and the name is then typed as keystrokes, so the text
                // arrives through the edit itself.
                input->SetDlgItemText(IDC_EDIT_INPUT, "");
                CWnd* edit = input->GetDlgItem(IDC_EDIT_INPUT);
                edit->SetFocus();
                uitest::TypeText(edit, QString::fromUtf16(c.typed));
                if (c.refusal)
                    AnswerSystemBox(&refusal, u"确定");
                input->SendMessage(WM_COMMAND, IDOK, 0);
            });
            uitest::MousePress(t, Center(t->m_rcRename));
        });
        if (c.refusal) {
            EXPECT_EQ(refusal, QString::fromUtf16(c.refusal));
        }
        const std::vector<CString> names = ListSavedLayoutNames();
        EXPECT_EQ(names.size(), 2u);
        // Either way, two layouts remain, and the expected title is one of them: "a" when refused,
        // the new name when renamed.
        EXPECT_NE(std::find(names.begin(), names.end(), CString(c.title)), names.end()) << c.title;
        EXPECT_TRUE(Exists("b.lyt"));
    }
}

TEST_F(ChooserTest, TheWheelBringsLayoutsBeyondTheNinthIntoView)
{
    // Twelve files, L0.lyt to L11.lyt, so three more than the nine items shown at once.
    for (int i = 0; i < 12; ++i)
        Touch(("L" + std::to_string(i) + ".lyt").c_str());
    std::vector<bool> shownAtFirst;
    std::vector<bool> shownAfterWheel;
    CString chosen;
    CString last;
    OnSavedTab([&](CWndSpliterTemplate* t) {
        // An empty item rect means that item is not shown.
        for (const CRect& r : t->m_itemRects)
            shownAtFirst.push_back(!r.IsRectEmpty());
        // Two wheel notches of -120 scroll down. The checks below expect this to move the view
        // exactly one row: item 0 leaves, item 11 comes in, and nine items are still shown.
        t->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
        t->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
        CRect client;
        t->GetClientRect(&client);
        // The layout is run again so that m_itemRects reflect the scrolled position before they
        // are read.
        t->LayoutItems(client);
        for (const CRect& r : t->m_itemRects)
            shownAfterWheel.push_back(!r.IsRectEmpty());
        // The last name is kept, its item is pressed, and Load is pressed. m_strName must then be
        // that twelfth name.
        last = t->m_names.back();
        uitest::MousePress(t, Center(t->m_itemRects.back()));
        uitest::MousePress(t, Center(t->m_rcLoad));
        chosen = t->m_strName;
    });
    ASSERT_EQ(shownAtFirst.size(), 12u);
    EXPECT_EQ(std::count(shownAtFirst.begin(), shownAtFirst.end(), true), 9);
    EXPECT_FALSE(shownAtFirst[11]);
    EXPECT_EQ(std::count(shownAfterWheel.begin(), shownAfterWheel.end(), true), 9) << "one row further, no more";
    EXPECT_FALSE(shownAfterWheel[0]);
    EXPECT_TRUE(shownAfterWheel[11]);
    EXPECT_EQ(chosen, last) << "the twelfth layout can be chosen";
}

}  // namespace
