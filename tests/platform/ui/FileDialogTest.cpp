// The open and save file dialogs speak the program's language: their
// labels and buttons, as the user reads them.
#include "platform/ui/FileDialog.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>

namespace {

// Turns a u"" literal, already UTF-16, into a QString without going through any narrow-string
// encoding.
QString Q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The texts of the visible labels and buttons of the dialog, mnemonics left out.
std::set<QString> ShownTexts(QWidget* dialog)
{
    std::set<QString> texts;
    // Empty labels are dropped; the ampersand is removed so "&Open" compares as "Open".
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts.insert(label->text().remove(u'&'));
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible())
            texts.insert(button->text().remove(u'&'));
    return texts;
}

TEST(FileDialog, LabelsAndButtonsAreChinese)
{
    struct Row {
        BOOL open;
        std::set<QString> wanted;
    };
    const Row rows[] = {
        {TRUE, {Q(u"查找范围:"), Q(u"文件名:"), Q(u"文件类型:"), Q(u"打开"), Q(u"取消")}},
        {FALSE, {Q(u"查找范围:"), Q(u"文件名:"), Q(u"文件类型:"), Q(u"保存"), Q(u"取消")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.open ? "open" : "save");
        // DoModal blocks in its own loop, so the inspection is queued beforehand with RunSoon and
        // runs inside that loop.
        CFileDialog dialog(row.open, "png", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           "image Files(*.bmp; *.jpg;*.png)|*.JPG;*.PNG;*.BMP||");
        std::set<QString> shown;
        uitest::RunSoon([&] {
            QFileDialog* open = nullptr;
            uitest::PumpUntil([&] {
                open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return open && open->isVisible();
            });
            // If no visible QFileDialog turns up, shown stays empty and every wanted text fails
            // below.
            if (!open)
                return;
            shown = ShownTexts(open);
            // Rejecting closes the dialog, which is why DoModal must return IDCANCEL.
            open->reject();
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        for (const QString& text : row.wanted)
            EXPECT_TRUE(shown.count(text)) << text.toStdString();
        // The English defaults must also be absent, so a dialog that shows both languages still
        // fails.
        for (const char* english : {"Look in:", "File name:", "Files of type:", "Open", "Save", "Cancel"})
            EXPECT_FALSE(shown.count(QString::fromLatin1(english))) << english;
    }
}

}  // namespace
