/*
 * Tests the input dialog through real modal runs. RunSoon queues a driver that waits until DoModal
 * shows the dialog, finds it with FindVisible, reads or types into it, and ends it. The value
 * DoModal returns and the dialog's members are checked afterwards.
 */
#include "widgets/DlgInput.h"
#include "widgets/MyMessageBox.h"
#include "widgets/ShellResources.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

TEST(DlgInput, OkGivesTrimmedValue)
{
    CDlgInput dlg;
    dlg.m_strTitle = "输入名称";
    dlg.m_strValue = "旧名称";
    CString title, initial;
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgInput>() != nullptr; }));
        CDlgInput* d = uitest::FindVisible<CDlgInput>();
        d->GetWindowText(title);
        d->GetDlgItemText(IDC_EDIT_INPUT, initial);
        d->SetDlgItemText(IDC_EDIT_INPUT, "");
        CWnd* edit = d->GetDlgItem(IDC_EDIT_INPUT);
        edit->SetFocus();
        // Leading and trailing spaces are removed on OK, while the inner space is kept, giving "新
        // 名称".
        uitest::TypeText(edit, QString::fromUtf16(u"  新 名称 "));
        uitest::Key(edit, Qt::Key_Return, "\r");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(title, "输入名称");
    EXPECT_EQ(initial, "旧名称");
    EXPECT_EQ(dlg.m_strValue, "新 名称");
}

TEST(DlgInput, BlankValueIsRefusedThenEscapeCancels)
{
    CDlgInput dlg;
    dlg.m_strValue = "   ";
    CString refusal;
    bool stillOpen = false;
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgInput>() != nullptr; }));
        CDlgInput* d = uitest::FindVisible<CDlgInput>();
        // The refusal box is modal, so SendMessage does not return while it is open. Its driver is
        // therefore queued before the send; it records the text and dismisses the box.
        uitest::RunSoon([&] {
            ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CMyMessageBox>() != nullptr; }));
            CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
            refusal = box->m_strText;
            uitest::Key(box, Qt::Key_Return, "\r");
        });
        // OK with a blank value opens the refusal box and keeps the dialog.
        d->SendMessage(WM_COMMAND, IDOK, 0);
        // The dialog is read only after the refusal box has closed, and it must still be showing.
        stillOpen = d->IsWindowVisible();
        uitest::Key(d, Qt::Key_Escape, "\x1b");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(refusal, "请输入字符串");
    EXPECT_TRUE(stillOpen);
}

TEST(DlgInput, TemplateSizesKeepTheirProportions)
{
    EnsureShellResources();
    CDlgInput dlg;
    CRect client, edit, ok;
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgInput>() != nullptr; }));
        CDlgInput* d = uitest::FindVisible<CDlgInput>();
        d->GetClientRect(&client);
        d->GetDlgItem(IDC_EDIT_INPUT)->GetWindowRect(&edit);
        d->GetDlgItem(IDOK)->GetWindowRect(&ok);
        d->ScreenToClient(&edit);
        d->ScreenToClient(&ok);
        d->SendMessage(WM_CLOSE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The template's 158 by 47 dialog units are converted with the same rule, so the size and
    // positions are compared in pixels.
    EXPECT_EQ(client, DialogUnitsToPixels(RECT{0, 0, 158, 47}));
    EXPECT_EQ(edit, DialogUnitsToPixels(RECT{7, 8, 151, 22}));
    EXPECT_EQ(ok, DialogUnitsToPixels(RECT{101, 29, 151, 43}));
}
