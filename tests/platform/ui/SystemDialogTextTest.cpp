// The system's dialogs that the program opens (font, colour, open and save
// file) speak the program's language: their titles, labels, buttons, group
// boxes and the file dialog's side panel, as the user reads them.
#include "platform/ui/ColorDialog.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/RichEditCtrl.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

QString Q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The toolkit's own texts of the dialog as shown, mnemonics left out: its
// title, visible labels, buttons and group-box titles, and the names of the
// places in a side panel (a list view without a file model's own files).
std::set<QString> ShownTexts(QWidget* dialog)
{
    std::set<QString> texts{dialog->windowTitle()};
    auto add = [&](QString text) {
        text.remove(u'&');
        if (!text.trimmed().isEmpty())
            texts.insert(text);
    };
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible())
            add(label->text());
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisible())
            add(button->text());
    for (const QGroupBox* box : dialog->findChildren<QGroupBox*>())
        if (box->isVisible())
            add(box->title());
    if (const auto* sidebar = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar")))
        for (int row = 0; row < sidebar->model()->rowCount(); ++row)
            add(sidebar->model()->index(row, 0).data().toString());
    return texts;
}

// The modal dialog once it is up; null when none came.
QDialog* ShownModalDialog()
{
    QDialog* open = nullptr;
    uitest::PumpUntil([&] {
        open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return open && open->isVisible();
    });
    return open && open->isVisible() ? open : nullptr;
}

// Runs the dialog, reads what it shows once it is up, and closes it.
std::set<QString> TextsOf(const std::function<INT_PTR()>& run)
{
    std::set<QString> shown;
    uitest::RunSoon([&] {
        QDialog* open = ShownModalDialog();
        if (!open)
            return;
        shown = ShownTexts(open);
        open->reject();
    });
    EXPECT_EQ(run(), IDCANCEL);
    return shown;
}

TEST(SystemDialogText, FontColourAndFileDialogsSpeakChinese)
{
    struct Row {
        const char* name;
        std::function<INT_PTR()> run;
        std::set<QString> wanted;
    };
    const char* filter = "image Files(*.bmp; *.jpg;*.png)|*.JPG;*.PNG;*.BMP||";
    const Row rows[] = {
        {"font", [] { return CFontDialog(nullptr, CF_SCREENFONTS | CF_EFFECTS).DoModal(); },
         {Q(u"选择字体"), Q(u"字体(F)"), Q(u"效果"), Q(u"示例"), Q(u"确定"), Q(u"取消")}},
        {"colour", [] { return CColorDialog(RGB(255, 0, 0), CC_RGBINIT | CC_FULLOPEN).DoModal(); },
         {Q(u"选择颜色"), Q(u"基本颜色(B)"), Q(u"确定"), Q(u"取消")}},
        {"open", [&] { return CFileDialog(TRUE, "png", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter).DoModal(); },
         {Q(u"打开"), Q(u"查找范围："), Q(u"文件名称(N)："), Q(u"文件类型："), Q(u"打开(O)"), Q(u"取消"), Q(u"计算机")}},
        {"save", [&] { return CFileDialog(FALSE, "png", nullptr, OFN_OVERWRITEPROMPT, filter).DoModal(); },
         {Q(u"另存为"), Q(u"查找范围："), Q(u"文件名称(N)："), Q(u"文件类型："), Q(u"保存(S)"), Q(u"取消"), Q(u"计算机")}},
    };
    // A word of the toolkit's English: three Latin letters in a row, not all
    // capitals (the translation keeps names such as HTML). The program's own
    // filter text and font names are not among the texts read, nor is the
    // name of the user's home folder that the side panel shows.
    const QRegularExpression english(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
    auto isEnglish = [&](const QString& text) {
        if (text == QDir::home().dirName())
            return false;
        for (auto it = english.globalMatch(text); it.hasNext();)
            if (it.next().capturedLength() >= 3)
                return true;
        return false;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::set<QString> shown = TextsOf(row.run);
        ASSERT_FALSE(shown.empty()) << "the dialog did not show";
        for (const QString& text : row.wanted)
            EXPECT_TRUE(shown.count(text)) << text.toStdString();
        for (const QString& text : shown)
            EXPECT_FALSE(isEnglish(text)) << text.toStdString();
    }
}

// The date field's calendar names the month and the weekdays in Chinese,
// whatever the system's locale (the tests run in its C locale), and the
// field writes the date as the program's format has it.
TEST(SystemDialogText, TheDateFieldsCalendarNamesMonthsAndWeekdaysInChinese)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CDateTimeCtrl date;
    ASSERT_TRUE(date.Create(WS_VISIBLE, CRect(0, 0, 160, 24), &host, 44));
    ASSERT_TRUE(date.SetTime(CTime(2026, 11, 17, 0, 0, 0)));
    auto* edit = uitest::WidgetOf(&host)->findChild<QDateTimeEdit*>();
    ASSERT_NE(edit, nullptr);
    QCalendarWidget* calendar = edit->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("2026-11-17"));
    const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), Q(u"十一月"));
    const auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    std::set<QString> header;
    for (int column = 0; column < days->model()->columnCount(); ++column)
        header.insert(days->model()->index(0, column).data().toString());
    EXPECT_TRUE(header.count(Q(u"周一")) && header.count(Q(u"周日")))
        << "the weekdays read " << QStringList(header.begin(), header.end()).join(u' ').toStdString();
    date.DestroyWindow();
    host.DestroyWindow();
}

// The open dialog's detail view names a folder's and a file's type and
// writes their sizes and modification times in Chinese, as the program's
// locale has them, whatever the system's locale (the tests run in its C
// locale); a file picked there is what the dialog answers.
TEST(SystemDialogText, TheFileDialogsColumnsSpeakChinese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("sub"));
    const QString file = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(QDir().mkdir(folder));
    {
        QFile picture(file);
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write(QByteArray(12, 'x'));
    }
    // 2026-11-17 09:30:05 in China.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1794879005);
    for (const QString& path : {folder, file}) {
        const timespec times[2] = {{1794879005, 0}, {1794879005, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
    }
    ASSERT_EQ(QFileInfo(folder).lastModified(), modified);

    CFileDialog dialog(TRUE, "png", nullptr, OFN_HIDEREADONLY, "image Files(*.png)|*.PNG||");
    const QByteArray initial = QFile::encodeName(dir.path());
    dialog.m_ofn.lpstrInitialDir = initial.constData();
    // Each row as the detail view shows it: name, size, type, date.
    std::map<QString, QStringList> rows;
    uitest::RunSoon([&] {
        QDialog* open = ShownModalDialog();
        if (!open)
            return;
        auto* view = open->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view) {
            open->reject();
            return;
        }
        auto readRows = [&] {
            rows.clear();
            const QAbstractItemModel* model = view->model();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row) {
                QStringList cells;
                for (int column = 0; column < model->columnCount(root); ++column)
                    cells << model->index(row, column, root).data().toString();
                rows[cells.front()] = cells;
            }
            return rows.size() == 2 && !rows.begin()->second.value(3).isEmpty() &&
                   !rows.rbegin()->second.value(3).isEmpty();
        };
        uitest::PumpUntil(readRows);
        // The file is picked from the list as the user does it.
        const QModelIndexList picture =
            view->model()->match(view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole, Q(u"a.png"));
        if (picture.isEmpty()) {
            open->reject();
            return;
        }
        const QPoint at = view->visualRect(picture.front()).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK) << "the file was not picked from the list";
    EXPECT_EQ(dialog.GetFileName(), "a.png");
    ASSERT_EQ(rows.size(), 2u) << "the detail view did not list the folder and the file";
    // A file's type is its kind's name from the system's catalogue of types.
    const std::pair<QString, QString> wanted[] = {{Q(u"sub"), Q(u"sub||文件夹|2026/11/17 09:30")},
                                                  {Q(u"a.png"), Q(u"a.png|12 字节|PNG 图像|2026/11/17 09:30")}};
    for (const auto& [name, shown] : wanted) {
        const QString row = rows[name].join(u'|');
        EXPECT_EQ(row, shown) << row.toStdString();
    }
}

// The right-click menus of the text fields (a line, several lines, rich
// text, the date picker) speak Chinese: their commands as the user reads
// them, shortcuts and mnemonics left out.
TEST(SystemDialogText, TheTextFieldsRightClickMenusSpeakChinese)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CEdit line, lines;
    CRichEditCtrl rich;
    CDateTimeCtrl date;
    ASSERT_TRUE(line.Create(WS_VISIBLE | WS_BORDER, CRect(0, 0, 160, 24), &host, 41));
    ASSERT_TRUE(lines.Create(WS_VISIBLE | ES_MULTILINE, CRect(0, 30, 160, 90), &host, 42));
    ASSERT_TRUE(rich.Create(WS_VISIBLE, CRect(0, 100, 160, 160), &host, 43));
    ASSERT_TRUE(date.Create(WS_VISIBLE, CRect(0, 170, 160, 194), &host, 44));
    line.SetWindowText("123");
    struct Row {
        const char* name;
        CWnd* field;
        std::vector<QString> wanted;
    };
    const Row rows[] = {
        {"line", &line, {Q(u"撤消"), Q(u"剪切"), Q(u"复制"), Q(u"粘贴"), Q(u"删除"), Q(u"全选")}},
        {"lines", &lines, {Q(u"撤消"), Q(u"粘贴"), Q(u"全选")}},
        {"rich text", &rich, {Q(u"撤消"), Q(u"粘贴"), Q(u"全选")}},
        {"date", &date, {Q(u"全选"), Q(u"升高"), Q(u"降低")}},
    };
    const QRegularExpression english(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]{2,}"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* widget = uitest::WidgetOf(row.field);
        ASSERT_NE(widget, nullptr);
        // The widget that takes the click: the field itself, or the view
        // inside a scrolled field.
        QWidget* target = widget;
        if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(widget))
            target = scrolled->viewport();
        std::vector<QString> shown;
        bool read = false;
        uitest::RunSoon([&] {
            uitest::PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const QAction* action : menu->actions()) {
                    QString text = action->text().section(u'\t', 0, 0);
                    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
                    if (!action->isSeparator() && !text.isEmpty())
                        shown.push_back(text);
                }
                menu->close();
            }
            read = true;
        });
        const QPoint at = target->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &click);
        ASSERT_TRUE(uitest::PumpUntil([&] { return read; }));
        ASSERT_FALSE(shown.empty()) << "no menu showed";
        QStringList all;
        for (const QString& text : shown)
            all << text;
        for (const QString& text : row.wanted)
            EXPECT_TRUE(all.contains(text)) << text.toStdString() << " missing from " << all.join(u' ').toStdString();
        for (const QString& text : shown)
            EXPECT_FALSE(english.match(text).hasMatch()) << text.toStdString();
    }
    host.DestroyWindow();
}

}  // namespace

