/*
 * Implements CFile on POSIX file descriptors. Open turns the GBK path into a native path, opens it
 * with flags derived from the mode bits and keeps the descriptor and the path. The other members
 * act on that descriptor, and once it is closed they return zero, empty, -1 or FALSE.
 */
#include "platform/base/CFile.h"

#include "platform/base/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenFlagsFor(UINT flags)
{
    // O_CLOEXEC keeps the descriptor out of child processes. The low two bits select the access,
    // and any value of them other than write or read-write opens read-only.
    int result = O_CLOEXEC;
    switch (flags & 0x3) {
    case CFile::modeWrite: result |= O_WRONLY; break;
    case CFile::modeReadWrite: result |= O_RDWR; break;
    default: result |= O_RDONLY; break;
    }
    if (flags & CFile::modeCreate) {
        result |= O_CREAT;
        // modeCreate truncates an existing file unless modeNoTruncate is also given.
        if (!(flags & CFile::modeNoTruncate))
            result |= O_TRUNC;
    }
    return result;
}

}  // namespace

CFile::~CFile()
{
    Close();
}

BOOL CFile::Open(const char* gbkPath, UINT flags)
{
    // An open file is closed first, so a failed Open leaves the object closed.
    Close();
    std::string path = NativePath(gbkPath);
    if (path.empty())
        return FALSE;
    // New files get mode 0644 before the umask applies.
    int fd = ::open(path.c_str(), OpenFlagsFor(flags), 0644);
    if (fd < 0)
        return FALSE;
    struct stat st;
    // Directories can be opened read-only, so they are refused after the open.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return FALSE;
    }
    m_fd = fd;
    m_path = gbkPath;
    return TRUE;
}

void CFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.Empty();
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (m_fd < 0 || !buffer)
        return 0;
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(m_fd, out + done, count - done);
        // Interrupted reads are retried; end of file or an error ends the loop with the bytes read
        // so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

BOOL CFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0 || (!buffer && count > 0))
        return FALSE;
    const char* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write or an error other than EINTR fails the whole call, even after part was
        // written.
        if (n <= 0)
            return FALSE;
        done += static_cast<UINT>(n);
    }
    return TRUE;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (m_fd < 0)
        return static_cast<ULONGLONG>(-1);
    int whence = from == end ? SEEK_END : (from == current ? SEEK_CUR : SEEK_SET);
    off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    // A failed lseek returns -1, which the cast turns into the largest ULONGLONG.
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0)
        return 0;
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    return pos < 0 ? 0 : static_cast<ULONGLONG>(pos);
}

BOOL CFile::SetLength(ULONGLONG length)
{
    return m_fd >= 0 && ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
}

void CFile::Flush()
{
    // fsync asks the system to push the data to the disk; CFile keeps no buffer of its own.
    if (m_fd >= 0)
        ::fsync(m_fd);
}

CString CFile::GetFileName() const
{
    // Both separator kinds count, and the later of the two marks where the name starts.
    int cut = std::max(m_path.ReverseFind('\\'), m_path.ReverseFind('/'));
    return m_path.Mid(cut + 1);
}
