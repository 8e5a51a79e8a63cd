/*
 * Runs the toolkit's file dialog for both the open and the save dialog. DoModal cancels any mouse
 * capture, turns the pipe-separated filter into name filters, applies m_ofn, runs the dialog
 * modally and stores the first chosen path in the program's encoding. GetFileName and GetFileExt
 * cut that stored path, so they give empty text until a DoModal has returned IDOK.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The file list's sizes and modification times in the program's locale:
// the toolkit writes them in the system's, English where that is the C
// locale, while every other date the program shows is Chinese.
class ProgramLocaleFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only displayed text is rewritten; every other role, invalid index or foreign source
        // model passes through unchanged.
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        // The file model's accessors take its own indexes, so the proxy index is mapped back
        // first.
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn:
            // Folders keep the toolkit's text in the size column.
            if (files->isDir(source))
                return QIdentityProxyModel::data(index, role);
            return QLocale().formattedDataSize(files->size(source));
        case kDateColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_open(openFileDialog), m_defaultExt(defaultExt), m_fileName(fileName), m_filter(filter), m_parent(parent)
{
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    // WM_CANCELMODE lets the window holding the mouse end what it was tracking before the modal
    // loop starts.
    if (HWND capture = ::GetCapture()) {
        ::SendMessage(capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    // "Name (*.a)|*.a|Other|*.b||" -> "Name (*.a);;Other (*.b)"
    QStringList filters;
    QStringList parts = ToQ(m_filter).split(u'|');
    // Labels and patterns come in pairs; an empty label, as left by the closing "||", ends the
    // list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // A label that already has parentheses is used as is; otherwise the patterns are appended,
        // so "Text|*.txt;*.log" becomes "Text (*.txt *.log)".
        filters << (parts[i].contains(u'(') ? parts[i] : parts[i] + QStringLiteral(" (") + patterns + u')');
    }
    CWnd* parent = m_parent ? m_parent : AfxGetMainWnd();
    QFileDialog dialog(WidgetOf(parent ? parent->m_hWnd : nullptr));
    dialog.setProxyModel(new ProgramLocaleFileColumns(&dialog));
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open dialog with OFN_FILEMUSTEXIST insists on an existing file; every other case
    // accepts any name.
    dialog.setFileMode(m_open && (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_defaultExt.IsEmpty())
        dialog.setDefaultSuffix(ToQ(m_defaultExt));
    if (m_ofn.lpstrTitle)
        dialog.setWindowTitle(ToQ(m_ofn.lpstrTitle));
    if (m_ofn.lpstrInitialDir)
        dialog.setDirectory(ToQ(m_ofn.lpstrInitialDir).replace(u'\\', u'/'));
    if (!m_fileName.IsEmpty())
        dialog.selectFile(ToQ(m_fileName).replace(u'\\', u'/'));
    // A cancelled dialog leaves m_path as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_path = FromQ(dialog.selectedFiles().front());
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    // ReverseFind gives -1 when there is no separator, so the whole path comes back;
    // "/home/a/b.txt" gives "b.txt".
    int slash = std::max(m_path.ReverseFind('/'), m_path.ReverseFind('\\'));
    return m_path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    // Only the last dot counts: "b.tar.gz" gives "gz", and a name without a dot gives empty text.
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}
