/*
 * Drives the MFC-style control wrappers, which are backed by Qt widgets, and checks both their
 * return values and the notifications they send. Each fixture test creates a visible popup Host
 * and makes the controls its children. Host records every WM_COMMAND and WM_NOTIFY it gets, and
 * Count tallies the commands by id and code. User input goes through the uitest helpers or
 * straight to the Qt widget that uitest::WidgetOf returns. For calls that block (the popup menu,
 * the message boxes and the modal dialog), the interaction is queued first with uitest::RunSoon,
 * and it waits with PumpUntil until the window is up.
 */
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Records the notifications its controls send.
class Host : public CWnd {
public:
    // LOWORD and HIWORD of wParam, recorded for each WM_COMMAND.
    std::vector<std::pair<int, int>> commands;   // (id, code)
    std::vector<std::pair<int, UINT>> notes;     // (id, code)
    std::vector<int> items;                      // item of each list notification
    // Answer to UDN_DELTAPOS: while it is nonzero, the spin keeps its position, which the spin
    // test checks.
    bool refuseSpin = false;

protected:
    BOOL OnCommand(WPARAM wp, LPARAM lp) override
    {
        commands.emplace_back(LOWORD(wp), HIWORD(wp));
        return CWnd::OnCommand(wp, lp);
    }
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override
    {
        // Every notification starts with an NMHDR, so this read holds for any code.
        auto* h = reinterpret_cast<NMHDR*>(lp);
        notes.emplace_back(static_cast<int>(h->idFrom), h->code);
        // The cast to NMLISTVIEW is made only for these two codes; behind other codes the
        // structure may be smaller.
        if (h->code == NM_CLICK || h->code == LVN_ITEMCHANGED)
            items.push_back(reinterpret_cast<NMLISTVIEW*>(lp)->iItem);
        // This is answered here and not passed on, so refuseSpin alone decides whether the spin
        // moves.
        if (h->code == UDN_DELTAPOS) {
            *result = refuseSpin;
            return TRUE;
        }
        return CWnd::OnNotify(wp, lp, result);
    }
};

struct ControlsFixture : ::testing::Test {
    Host host;
    void SetUp() override
    {
        // An ASSERT in SetUp aborts the test when the 400 by 300 host cannot be created.
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    int Count(int id, int code) const
    {
        int n = 0;
        for (auto& c : host.commands)
            n += c.first == id && c.second == code;
        return n;
    }
};

} // namespace

TEST_F(ControlsFixture, EditStylesAndChangeNotification)
{
    CEdit upper, password, log;
    ASSERT_TRUE(upper.Create(WS_VISIBLE | ES_UPPERCASE, CRect(0, 0, 100, 20), &host, 10));
    ASSERT_TRUE(password.Create(WS_VISIBLE | ES_PASSWORD, CRect(0, 30, 100, 50), &host, 11));
    ASSERT_TRUE(log.Create(WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL, CRect(0, 60, 200, 160), &host, 12));
    upper.SetFocus();
    uitest::TypeText(&upper, "if2409");
    CString text;
    upper.GetWindowText(text);
    EXPECT_EQ(text, "IF2409");
    // There is at least one EN_CHANGE per typed character, six here; more may come, hence GE.
    EXPECT_GE(Count(10, EN_CHANGE), 6);
    EXPECT_EQ(uitest::WidgetOf(&password)->inherits("QLineEdit"), true);
    EXPECT_EQ(static_cast<QLineEdit*>(uitest::WidgetOf(&password))->echoMode(), QLineEdit::Password);
    log.SetWindowText("第一行\n第二行");
    EXPECT_EQ(log.GetLineCount(), 2);
    log.SetFocus();
    uitest::TypeText(&log, "x");
    log.GetWindowText(text);
    EXPECT_EQ(text, "第一行\n第二行") << "read-only";
}

TEST_F(ControlsFixture, ButtonsComboAndListBox)
{
    CButton push, check;
    ASSERT_TRUE(push.Create("确定", WS_VISIBLE, CRect(0, 0, 80, 24), &host, 20));
    ASSERT_TRUE(check.Create("选项", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 30, 80, 54), &host, 21));
    uitest::Click(&push, QPoint(10, 10));
    EXPECT_EQ(Count(20, BN_CLICKED), 1);
    // BS_AUTOCHECKBOX checks itself on a click, with no code calling SetCheck.
    uitest::Click(&check, QPoint(5, 10));
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);

    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(100, 0, 200, 24), &host, 22));
    combo.AddString("1分钟");
    combo.AddString("5分钟");
    combo.SetItemData(1, 300);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(Count(22, CBN_SELCHANGE), 0) << "no notification from code";
    auto* box = static_cast<QComboBox*>(uitest::WidgetOf(&combo));
    // A user's choice is simulated by setting the index and emitting Qt's activated signal. The
    // test relies on the wrapper turning that signal into CBN_SELCHANGE, unlike SetCurSel from
    // code.
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_EQ(Count(22, CBN_SELCHANGE), 1);
    CString item;
    combo.GetLBText(1, item);
    EXPECT_EQ(item, "5分钟");
    EXPECT_EQ(combo.GetItemData(1), 300u);
    // A start index of -1 searches the whole list from the first item.
    EXPECT_EQ(combo.FindStringExact(-1, "5分钟"), 1);

    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY, CRect(100, 30, 200, 130), &host, 23));
    list.AddString("甲");
    list.AddString("乙");
    list.SetCurSel(1);
    EXPECT_EQ(list.GetCurSel(), 1);
    // As with the combo box, SetCurSel from code sends no LBN_SELCHANGE, even with LBS_NOTIFY.
    EXPECT_EQ(Count(23, LBN_SELCHANGE), 0);
    list.GetText(0, item);
    EXPECT_EQ(item, "甲");
    // DeleteString returns the count left, 2 less one; index 5 is past the end and gives LB_ERR.
    EXPECT_EQ(list.DeleteString(0), 1);
    EXPECT_EQ(list.DeleteString(5), LB_ERR);
}

TEST_F(ControlsFixture, ListViewReportModeAndNotifications)
{
    CListCtrl view;
    ASSERT_TRUE(view.Create(WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 300, 200), &host, 30));
    view.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    view.InsertColumn(0, "合约", LVCFMT_LEFT, 80);
    view.InsertColumn(1, "价格", LVCFMT_RIGHT, 80);
    EXPECT_EQ(view.InsertItem(0, "rb2410"), 0);
    EXPECT_EQ(view.InsertItem(1, "cu2409"), 1);
    view.SetItemText(1, 1, "76540");
    view.SetItemData(1, 99);
    EXPECT_EQ(view.GetItemText(1, 1), "76540");
    EXPECT_EQ(view.GetItemCount(), 2);
    // Unlike the combo and list box, selecting a row from code does notify: Host records
    // LVN_ITEMCHANGED with iItem 1.
    view.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(view.GetNextItem(-1, LVNI_SELECTED), 1);
    POSITION pos = view.GetFirstSelectedItemPosition();
    // With a single selection, one GetNextSelectedItem returns row 1 and sets pos to null, ending
    // the walk.
    EXPECT_EQ(view.GetNextSelectedItem(pos), 1);
    EXPECT_EQ(pos, nullptr);
    ASSERT_FALSE(host.items.empty());
    EXPECT_EQ(host.items.back(), 1) << "LVN_ITEMCHANGED for the selected row";
    auto* tree = static_cast<QTreeWidget*>(uitest::WidgetOf(&view));
    QRect row = tree->visualItemRect(tree->topLevelItem(0));
    // A real click at the centre of row 0 moves the selection there and sends NM_CLICK.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(host.items.back(), 0);
    bool clicked = false;
    for (auto& n : host.notes)
        clicked = clicked || (n.first == 30 && n.second == NM_CLICK);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(view.GetItemData(1), 99u);
    EXPECT_TRUE(view.DeleteItem(0));
    // Deleting row 0 moves "cu2409" up to index 0.
    EXPECT_EQ(view.GetItemText(0, 0), "cu2409");
}

// A selected row of a report list with grid lines shows its text: on the
// selection's background, in a colour that stands out from it, as much ink
// as the same text in a row that is not selected.
TEST_F(ControlsFixture, ASelectedListRowShowsItsText)
{
    CListCtrl view;
    ASSERT_TRUE(view.Create(WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, CRect(0, 0, 300, 200),
                            &host, 31));
    view.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    view.InsertColumn(0, "合约", LVCFMT_LEFT, 140);
    view.InsertColumn(1, "代码", LVCFMT_LEFT, 140);
    for (int i = 0; i < 3; ++i) {
        view.InsertItem(i, "螺纹钢2705");
        view.SetItemText(i, 1, "RB2705");
    }
    view.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    auto* tree = static_cast<QTreeWidget*>(uitest::WidgetOf(&view));
    // One grab is taken after the selection is set, so both rows are measured from the same
    // picture.
    const QImage shot = tree->viewport()->grab().toImage();
    // Pixels of a row band that differ clearly from the band's most common
    // colour (its background).
    auto ink = [&](int row) {
        // The band is inset by 2 pixels on each side, keeping the grid lines out of it.
        const QRect band = tree->visualItemRect(tree->topLevelItem(row)).adjusted(2, 2, -2, -2);
        std::map<QRgb, int> counts;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                ++counts[shot.pixel(x, y)];
        // The most frequent colour is taken as the background. On a tie, the first colour in key
        // order is kept, since only a strictly larger count wins.
        QRgb background = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) {
                most = n;
                background = colour;
            }
        int differing = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                // This is the sum of the channel differences, 0 to 765; over 150 counts as ink.
                // For example, black text on white gives 765.
                const int distance = std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                                     std::abs(qBlue(p) - qBlue(background));
                differing += distance > 150;
            }
        return std::make_pair(background, differing);
    };
    const auto [plainBackground, plainInk] = ink(0);
    const auto [selectedBackground, selectedInk] = ink(1);
    // The plain row must show real ink, or comparing against half of it would prove nothing.
    ASSERT_GT(plainInk, 40);
    EXPECT_NE(selectedBackground, plainBackground) << "the selected row is marked";
    EXPECT_GT(selectedInk, plainInk / 2) << "the selected row's text is not seen";
}

TEST_F(ControlsFixture, TabsSpinProgressAndDateTime)
{
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 300, 30), &host, 40));
    tabs.InsertItem(0, "自选");
    tabs.InsertItem(1, "期货");
    tabs.SetCurSel(0);
    auto* bar = static_cast<QTabBar*>(uitest::WidgetOf(&tabs));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(host.notes.back(), (std::pair<int, UINT>(40, TCN_SELCHANGE)));

    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_VISIBLE, CRect(0, 40, 60, 60), &host, 41));
    CSpinButtonCtrl spin;
    // UDS_SETBUDDYINT makes the spin write its position as text into the buddy.
    ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT, CRect(60, 40, 76, 60), &host, 42));
    spin.SetBuddy(&buddy);
    spin.SetRange32(1, 3);
    spin.SetPos(2);
    // The spin is 16 by 20, so y=3 lies in the upper half and adds one, 2 to 3; y=17 lies in the
    // lower half.
    uitest::Click(&spin, QPoint(8, 3));    // upper half
    EXPECT_EQ(spin.GetPos(), 3);
    uitest::Click(&spin, QPoint(8, 3));
    EXPECT_EQ(spin.GetPos(), 3) << "stops at the end of the range";
    host.refuseSpin = true;
    uitest::Click(&spin, QPoint(8, 17));   // lower half, refused by the parent
    EXPECT_EQ(spin.GetPos(), 3);
    host.refuseSpin = false;
    uitest::Click(&spin, QPoint(8, 17));
    EXPECT_EQ(spin.GetPos(), 2);
    CString text;
    buddy.GetWindowText(text);
    EXPECT_EQ(text, "2");

    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_VISIBLE, CRect(0, 70, 200, 80), &host, 43));
    // Range 0 to 25, step 10: the position goes 10, then 20, then 30 passes 25 and wraps to 30 -
    // 25 = 5.
    progress.SetRange32(0, 25);
    progress.SetStep(10);
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 20);
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 5) << "wraps past the end";

    CDateTimeCtrl date;
    ASSERT_TRUE(date.Create(WS_VISIBLE, CRect(0, 90, 120, 110), &host, 44));
    CTime when(2024, 7, 15, 9, 30, 0);
    date.SetFormat("yyyy-MM-dd HH:mm");
    EXPECT_TRUE(date.SetTime(when));
    CTime back;
    EXPECT_EQ(date.GetTime(back), GDT_VALID);
    EXPECT_EQ(back.GetTime(), when.GetTime());
}

TEST_F(ControlsFixture, RichEditFormats)
{
    CRichEditCtrl rich;
    ASSERT_TRUE(rich.Create(WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 100), &host, 50));
    rich.SetEventMask(ENM_CHANGE);
    rich.SetWindowText("开仓");
    EXPECT_GE(Count(50, EN_CHANGE), 1);
    // (-1, -1) puts the caret at the end, so the format applies to the text appended next.
    rich.SetSel(-1, -1);
    CHARFORMAT cf;
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = RGB(255, 0, 0);
    rich.SetSelectionCharFormat(cf);
    rich.ReplaceSel("平仓");
    // Selection positions count characters: 2 to 4 is the appended "平仓" in red bold. GetTextLength
    // counts GBK bytes instead: four characters of two bytes each give 8.
    rich.SetSel(2, 4);
    CHARFORMAT read;
    rich.GetSelectionCharFormat(read);
    EXPECT_EQ(read.crTextColor, RGB(255, 0, 0));
    EXPECT_TRUE(read.dwEffects & CFE_BOLD);
    CString text;
    rich.GetWindowText(text);
    EXPECT_EQ(text, "开仓平仓");
    EXPECT_EQ(rich.GetTextLength(), 8) << "GBK bytes";
}

TEST_F(ControlsFixture, PopupMenuReturnsTheCommand)
{
    CMenu menu, sub;
    menu.CreatePopupMenu();
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 2001, "子项");
    menu.AppendMenu(MF_STRING, 1001, "重命名");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 1003, "保存布局");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), "更多");
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    // A separator's item ID is 0; a submenu item's ID is -1, which is 0xFFFFFFFF as a UINT.
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    EXPECT_EQ(menu.GetMenuItemID(3), static_cast<UINT>(-1));
    EXPECT_EQ(menu.GetSubMenu(3)->GetMenuItemID(0), 2001u);
    // Queued before TrackPopupMenu blocks: once the popup shows, this makes its first action,
    // "重命名" with ID 1001, active and presses Return.
    uitest::RunSoon([] {
        ASSERT_TRUE(uitest::PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        popup->setActiveAction(popup->actions().front());
        QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, 50, 50, &host), 1001);
    uitest::RunSoon([] {
        ASSERT_TRUE(uitest::PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    });
    // Escape closes the menu with nothing chosen, which returns 0.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, &host), 0);
}

TEST_F(ControlsFixture, SystemMessageBoxReturnsThePressedButton)
{
    // Queues a click on the message box button whose text equals label, first waiting for the
    // modal box to show.
    auto press = [](const char16_t* label) {
        uitest::RunSoon([label] {
            ASSERT_TRUE(uitest::PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QString::fromUtf16(label))
                    b->click();
        });
    };
    press(u"否");
    // MB_YESNOCANCEL with "否" pressed returns IDNO.
    EXPECT_EQ(MessageBox(host.m_hWnd, "该工作区即将关闭，是否保存布局?", nullptr, MB_YESNOCANCEL), IDNO);
    press(u"确定");
    EXPECT_EQ(AfxMessageBox("名称不能为空"), IDOK);
}

TEST(DialogTemplates, ControlsAreCreatedAndCanBeSubclassed)
{
    DialogTemplate t;
    t.id = 9100;
    t.cx = 120;
    t.cy = 80;
    t.style = WS_POPUP | WS_CAPTION;
    // Each item gives a window class, control id, text, position, size and style.
    t.items = {{"EDIT", 100, "初值", 5, 5, 100, 14, WS_BORDER | WS_TABSTOP, 0},
               {"COMBOBOX", 101, "", 5, 25, 100, 60, CBS_DROPDOWNLIST, 0},
               {"BUTTON", IDOK, "确定", 5, 45, 50, 14, BS_DEFPUSHBUTTON, 0}};
    // The template is registered under id 9100, the id Dlg passes to CDialog.
    RegisterDialogTemplate(t);
    class Dlg : public CDialog {
    public:
        Dlg() : CDialog(9100) {}
        CEdit edit;
        bool comboOk = false;
        BOOL OnInitDialog() override
        {
            // Attaches edit to template control 100, so the test can read that control through
            // dlg.edit.
            edit.SubclassDlgItem(100, this);
            // Checks that the "COMBOBOX" item came up as a CComboBox object.
            comboOk = dynamic_cast<CComboBox*>(GetDlgItem(101)) != nullptr;
            return TRUE;
        }
    } dlg;
    CString value;
    // Runs while DoModal blocks: it waits for a visible dialog, reads the edit before the dialog
    // closes, then clicks IDOK, which ends DoModal with IDOK.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDialog>() != nullptr; }));
        dlg.edit.GetWindowText(value);
        uitest::Click(dlg.GetDlgItem(IDOK), QPoint(5, 5));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(value, "初值");
    EXPECT_TRUE(dlg.comboOk);
    EXPECT_EQ(dlg.edit.m_hWnd, nullptr) << "destroyed with the dialog";
}
