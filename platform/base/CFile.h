// CFile: the class library's unbuffered file on a GBK path. Nothing throws:
// Open returns FALSE, Read returns the count actually read (0 at the end or on
// error), Write returns FALSE when not everything was written.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class WQBASE_API CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // modeCreate makes the file (and truncates it unless modeNoTruncate).
    // Share and type flags are accepted and have no effect here.
    BOOL Open(const char* gbkPath, UINT flags);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    UINT Read(void* buffer, UINT count);
    BOOL Write(const void* buffer, UINT count);
    // Returns the new position, or -1 (as ULONGLONG) on failure.
    ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    ULONGLONG GetLength() const;
    ULONGLONG GetPosition() const;
    BOOL SetLength(ULONGLONG length);
    void Flush();

    CString GetFilePath() const { return m_path; }   // as given to Open, GBK
    CString GetFileName() const;                     // the last path component

private:
    int m_fd = -1;
    CString m_path;
};
