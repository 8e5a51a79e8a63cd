/*
 * Buffers a CArchive's reads and writes through one block over its CFile, and encodes values in
 * the layout the header describes. A storing archive fills the buffer and writes it out when a
 * write would overflow it, on Flush or Close, and on destruction. A loading archive refills the
 * buffer from the file as reads drain it. Every typed operator reaches Read or Write through Put
 * and Get, so one short read or failed write sets m_failed, and later reads give zeros. Strings
 * carry a chained length prefix written by WriteStringLength and read by ReadStringLength; wide
 * strings are converted to GBK.
 */
#include "platform/base/CArchive.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Put and Get copy each value's raw bytes, so the stored byte order is the machine's own; a
// big-endian build is refused at compile time.
static_assert(std::endian::native == std::endian::little, "archive numbers are stored in native order");

namespace {

// Strings are read in steps of at most 64 KiB, and each step must arrive before the buffer grows
// again. A bogus length of 4 GiB therefore fails after one short read instead of being allocated.
constexpr std::size_t kStringChunk = 65536;   // a corrupt length must not allocate gigabytes up front

}  // namespace

// Buffers smaller than 512 bytes are raised to 512, and a null file fails the archive at once.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode), m_buffer(static_cast<std::size_t>(std::max(bufferSize, 512)))
{
    if (!m_file)
        m_failed = true;
}

CArchive::~CArchive()
{
    // A loading archive is not flushed here, so unread buffered bytes are not given back to the
    // file on destruction.
    if (m_file && IsStoring() && !(m_mode & bNoFlushOnDelete))
        Flush();
}

void CArchive::Close()
{
    Flush();
    // Once m_file is null, Flush and the destructor no longer touch the file.
    m_file = nullptr;
}

void CArchive::Flush()
{
    if (!m_file)
        return;
    if (IsStoring()) {
        // A failed write still resets m_pos, so the buffered bytes are dropped and the archive
        // stays failed.
        if (m_pos > 0 && !m_file->Write(m_buffer.data(), static_cast<UINT>(m_pos)))
            m_failed = true;
        m_pos = 0;
        return;
    }
    // Give unread buffered bytes back so the file stands where the archive
    // stopped reading.
    if (m_end > m_pos)
        m_file->Seek(-static_cast<LONGLONG>(m_end - m_pos), CFile::current);
    m_pos = m_end = 0;
}

bool CArchive::FillBuffer()
{
    m_pos = 0;
    // A null file or end of file leaves m_end at 0, which reports no data.
    m_end = m_file ? m_file->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size())) : 0;
    return m_end > 0;
}

UINT CArchive::Read(void* buffer, UINT count)
{
    if (m_failed || !IsLoading()) {
        m_failed = true;
        return 0;
    }
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        // A drained buffer is refilled; at end of file the archive fails and the bytes copied so
        // far are returned.
        if (m_pos == m_end && !FillBuffer()) {
            m_failed = true;
            break;
        }
        std::size_t n = std::min<std::size_t>(count - done, m_end - m_pos);
        std::memcpy(out + done, m_buffer.data() + m_pos, n);
        m_pos += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (m_failed || !IsStoring()) {
        m_failed = true;
        return;
    }
    const BYTE* in = static_cast<const BYTE*>(buffer);
    // A block larger than the whole buffer is written straight to the file, after the buffered
    // bytes have gone out, so the order is kept.
    if (count > m_buffer.size()) {
        Flush();
        if (!m_file->Write(in, count))
            m_failed = true;
        return;
    }
    // A block that does not fit in the space left flushes first, so it can then be copied whole.
    if (m_pos + count > m_buffer.size())
        Flush();
    std::memcpy(m_buffer.data() + m_pos, in, count);
    m_pos += count;
}

template <class T>
CArchive& CArchive::Put(T v)
{
    Write(&v, sizeof v);
    return *this;
}

template <class T>
CArchive& CArchive::Get(T& v)
{
    // Reading into a local means a short read yields zero, never a half-filled value.
    T value{};
    if (Read(&value, sizeof value) != sizeof value)
        value = T{};
    v = value;
    return *this;
}

CArchive& CArchive::operator<<(BYTE v) { return Put(v); }
// bool is stored as one byte, 0 or 1, whatever its size in memory.
CArchive& CArchive::operator<<(bool v) { return Put(static_cast<BYTE>(v ? 1 : 0)); }
CArchive& CArchive::operator<<(char v) { return Put(v); }
CArchive& CArchive::operator<<(signed char v) { return Put(v); }
CArchive& CArchive::operator<<(short v) { return Put(v); }
CArchive& CArchive::operator<<(WORD v) { return Put(v); }
CArchive& CArchive::operator<<(int v) { return Put(v); }
CArchive& CArchive::operator<<(UINT v) { return Put(v); }
// long and unsigned long are widened to 8 bytes, so the layout is the same whether long has 4 or 8
// bytes.
CArchive& CArchive::operator<<(long v) { return Put(static_cast<std::int64_t>(v)); }
CArchive& CArchive::operator<<(unsigned long v) { return Put(static_cast<std::uint64_t>(v)); }
CArchive& CArchive::operator<<(long long v) { return Put(static_cast<std::int64_t>(v)); }
CArchive& CArchive::operator<<(unsigned long long v) { return Put(static_cast<std::uint64_t>(v)); }
CArchive& CArchive::operator<<(float v) { return Put(v); }
CArchive& CArchive::operator<<(double v) { return Put(v); }
CArchive& CArchive::operator<<(CTime v) { return Put(static_cast<std::int64_t>(v.GetTime())); }
CArchive& CArchive::operator<<(CTimeSpan v) { return Put(static_cast<std::int64_t>(v.GetTimeSpan())); }

CArchive& CArchive::operator<<(const char* v)
{
    return *this << CString(v);
}

void CArchive::WriteStringLength(ULONGLONG length)
{
    // Each width's all-ones value escapes to the next width. Example: 300 is written as FF 2C 01,
    // and 70000 as FF FF FF 70 11 01 00. 0xFFFE stays out of the 2-byte form because
    // ReadStringLength takes it as the wide marker.
    if (length < 0xFF) {
        Put(static_cast<BYTE>(length));
        return;
    }
    Put(static_cast<BYTE>(0xFF));
    if (length < 0xFFFE) {
        Put(static_cast<WORD>(length));
        return;
    }
    Put(static_cast<WORD>(0xFFFF));
    if (length < 0xFFFFFFFFull) {
        Put(static_cast<DWORD>(length));
        return;
    }
    Put(static_cast<DWORD>(0xFFFFFFFFu));
    // Lengths of 0xFFFFFFFF or more take a full 8-byte length after a further escape.
    Put(static_cast<std::uint64_t>(length));
}

CArchive& CArchive::operator<<(const CString& v)
{
    WriteStringLength(static_cast<ULONGLONG>(v.GetLength()));
    // No terminator is written; the prefix and the copied bytes both use GetLength.
    Write(v.GetString(), static_cast<UINT>(v.GetLength()));
    return *this;
}

CArchive& CArchive::operator>>(BYTE& v) { return Get(v); }
CArchive& CArchive::operator>>(char& v) { return Get(v); }
CArchive& CArchive::operator>>(signed char& v) { return Get(v); }
CArchive& CArchive::operator>>(short& v) { return Get(v); }
CArchive& CArchive::operator>>(WORD& v) { return Get(v); }
CArchive& CArchive::operator>>(int& v) { return Get(v); }
CArchive& CArchive::operator>>(UINT& v) { return Get(v); }
CArchive& CArchive::operator>>(float& v) { return Get(v); }
CArchive& CArchive::operator>>(double& v) { return Get(v); }

// Any non-zero byte reads as true.
CArchive& CArchive::operator>>(bool& v)
{
    BYTE b = 0;
    Get(b);
    v = b != 0;
    return *this;
}

// Read as 8 bytes to match the widened store, then narrowed to long.
CArchive& CArchive::operator>>(long& v)
{
    std::int64_t x = 0;
    Get(x);
    v = static_cast<long>(x);
    return *this;
}

CArchive& CArchive::operator>>(unsigned long& v)
{
    std::uint64_t x = 0;
    Get(x);
    v = static_cast<unsigned long>(x);
    return *this;
}

CArchive& CArchive::operator>>(long long& v)
{
    std::int64_t x = 0;
    Get(x);
    v = x;
    return *this;
}

CArchive& CArchive::operator>>(unsigned long long& v)
{
    std::uint64_t x = 0;
    Get(x);
    v = x;
    return *this;
}

CArchive& CArchive::operator>>(CTime& v)
{
    std::int64_t x = 0;
    Get(x);
    v = CTime(x);
    return *this;
}

CArchive& CArchive::operator>>(CTimeSpan& v)
{
    std::int64_t x = 0;
    Get(x);
    v = CTimeSpan(x);
    return *this;
}

namespace {

// Reads the length prefix; wide is set when the class library's marker for a
// wide (UTF-16) string came first.
ULONGLONG ReadStringLength(CArchive& ar, bool& wide)
{
    // A 0xFFFE after the 0xFF escape is taken once as the wide marker, and the prefix is then read
    // again for the character count; a second 0xFFFE is returned as a length. Once the archive has
    // failed, every read gives 0, so the loop ends with length 0.
    wide = false;
    for (;;) {
        BYTE b = 0;
        ar >> b;
        if (b < 0xFF)
            return b;
        WORD w = 0;
        ar >> w;
        if (w == 0xFFFE && !wide && !ar.IsFailed()) {
            wide = true;
            continue;
        }
        if (w < 0xFFFF)
            return w;
        DWORD d = 0;
        ar >> d;
        if (d < 0xFFFFFFFFu)
            return d;
        unsigned long long q = 0;
        ar >> q;
        return q;
    }
}

}  // namespace

CArchive& CArchive::operator>>(CString& v)
{
    v.Empty();
    bool wide = false;
    ULONGLONG length = ReadStringLength(*this, wide);
    // A wide length counts UTF-16 units, so the byte count is double.
    ULONGLONG bytes = wide ? length * 2 : length;
    std::string data;
    while (!m_failed && data.size() < bytes) {
        std::size_t n = static_cast<std::size_t>(std::min<ULONGLONG>(bytes - data.size(), kStringChunk));
        std::size_t old = data.size();
        data.resize(old + n);
        // A short read returns at once and leaves v empty.
        if (Read(data.data() + old, static_cast<UINT>(n)) != n)
            return *this;
    }
    if (m_failed)
        return *this;
    if (wide) {
        // Here data holds exactly length * 2 bytes, which fill the UTF-16 string exactly.
        std::u16string text(static_cast<std::size_t>(length), u'\0');
        std::memcpy(text.data(), data.data(), data.size());
        v = Utf16ToGbk(text);
    } else {
        v = data;
    }
    return *this;
}
