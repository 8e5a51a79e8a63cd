// CFileDialog: the open and save file dialogs. Filters use the class
// library's form "Text (*.txt)|*.txt|All (*.*)|*.*||"; paths are GBK.
#pragma once

#include "platform/ui/Wnd.h"

// Of these flags, DoModal reads OFN_OVERWRITEPROMPT and OFN_FILEMUSTEXIST from m_ofn.Flags, where
// the constructor stores its flags argument.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class WQUI_API CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    INT_PTR DoModal();
    CString GetPathName() const { return m_path; }
    CString GetFileName() const;
    CString GetFileExt() const;

    // Set by the caller before DoModal; a null title or folder leaves the toolkit's default.
    struct {
        const char* lpstrInitialDir = nullptr;
        const char* lpstrTitle = nullptr;
        DWORD Flags = 0;
    } m_ofn;

private:
    BOOL m_open;
    CString m_defaultExt;
    CString m_fileName;
    CString m_filter;
    // Null means the application's main window owns the dialog.
    CWnd* m_parent;
    // The chosen path, set only when DoModal returns IDOK.
    CString m_path;
};
