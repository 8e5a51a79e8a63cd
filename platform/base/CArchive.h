// CArchive: the class library's serialisation stream over a CFile, writing
// the same bytes as the class library so that stored files stay exchangeable.
// Numbers are little-endian, floats IEEE 754; bool is one byte; a CString is a
// length prefix followed by its GBK bytes without terminator:
//   length < 255            one byte
//   length < 0xFFFE         0xFF, then a 2-byte length
//   length < 0xFFFFFFFF     0xFF, 0xFFFF, then a 4-byte length
// On loading, the class library's wide-string marker (0xFF 0xFFFE) is also
// understood; such strings are converted to GBK.
//
// Nothing throws. Reading past the end (or a failed write) puts the archive
// into a failed state: IsFailed() turns true and every later read yields
// zero values and empty strings, so a loader can check once and stop.
#pragma once

#include "platform/base/CFile.h"
#include "platform/base/CString.h"
#include "platform/base/CTime.h"
#include "platform/base/WinTypes.h"

#include <vector>

class WQBASE_API CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // Flushes a storing archive unless bNoFlushOnDelete was given.
    ~CArchive();

    bool IsStoring() const { return !IsLoading(); }
    bool IsLoading() const { return (m_mode & load) != 0; }
    bool IsFailed() const { return m_failed; }
    // A loader that finds a record beyond its bounds fails the archive, so
    // every reader up the chain stops as it would at the end of the file.
    void MarkFailed() { m_failed = true; }
    CFile* GetFile() const { return m_file; }

    // Returns the count actually read; fewer than asked sets the failed state.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    void Flush();
    // Flushes (when storing) and detaches from the file; the file stays open.
    void Close();

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(bool v);
    CArchive& operator<<(char v);
    CArchive& operator<<(signed char v);
    CArchive& operator<<(short v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(int v);            // also LONG
    CArchive& operator<<(UINT v);           // also DWORD
    CArchive& operator<<(long v);           // LONGLONG: 8 bytes
    CArchive& operator<<(unsigned long v);  // ULONGLONG: 8 bytes
    CArchive& operator<<(long long v);
    CArchive& operator<<(unsigned long long v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CString& v);
    // A literal must be stored as a string, not converted to bool.
    CArchive& operator<<(const char* v);
    CArchive& operator<<(CTime v);         // 8-byte time value
    CArchive& operator<<(CTimeSpan v);     // 8-byte seconds

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(signed char& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(int& v);
    CArchive& operator>>(UINT& v);
    CArchive& operator>>(long& v);
    CArchive& operator>>(unsigned long& v);
    CArchive& operator>>(long long& v);
    CArchive& operator>>(unsigned long long& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CString& v);
    CArchive& operator>>(CTime& v);
    CArchive& operator>>(CTimeSpan& v);

    // The string length prefix alone, as the class library writes it.
    void WriteStringLength(ULONGLONG length);

private:
    template <class T>
    CArchive& Put(T v);
    template <class T>
    CArchive& Get(T& v);
    bool FillBuffer();

    CFile* m_file;
    UINT m_mode;
    std::vector<BYTE> m_buffer;
    std::size_t m_pos = 0;   // next byte to read or write in m_buffer
    std::size_t m_end = 0;   // bytes held in m_buffer when loading
    bool m_failed = false;
};
