/*
 * Implements the GBK-path file calls on POSIX. Each public function first turns its GBK path into
 * a UTF-8 path with '/' separators through NativePath, treats an empty result (null or malformed
 * input) as failure, and then calls the system directly. Copies and cross-device moves share
 * CopyNative, which streams bytes through CopyContents and WriteAll. Paths handed back are built
 * from the /proc link of the running executable or from WQ_PROGRAM_DIR and converted back to GBK.
 */
#include "platform/base/FileSystem.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool StatPath(const char* gbkPath, struct stat& st)
{
    std::string path = NativePath(gbkPath);
    // stat follows symbolic links, so a link reports the kind of file it points at.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        // An interrupted write is retried; a short write advances the pointer and loops for the
        // rest.
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CopyContents(int from, int to)
{
    // A 64 KiB stack buffer; each chunk read is written out in full before the next read.
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(to, buffer, static_cast<std::size_t>(n)))
            return false;
    }
}

bool CopyNative(const std::string& from, const std::string& to, bool failIfExists)
{
    int src = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (src < 0)
        return false;
    struct stat srcStat;
    struct stat dstStat;
    bool ok = ::fstat(src, &srcStat) == 0 && S_ISREG(srcStat.st_mode);
    // Copying a file onto itself would truncate it before reading.
    if (ok && ::stat(to.c_str(), &dstStat) == 0 && dstStat.st_dev == srcStat.st_dev &&
        dstStat.st_ino == srcStat.st_ino)
        ok = false;
    // O_EXCL makes the open fail when the target exists; the mode argument only applies when the
    // file is created, so an overwritten target keeps its own permissions.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int dst = ok ? ::open(to.c_str(), flags, srcStat.st_mode & 07777) : -1;
    ok = dst >= 0 && CopyContents(src, dst);
    if (dst >= 0 && ::close(dst) != 0)
        ok = false;
    ::close(src);
    // Any failure after the target was opened removes the target path, so no partial copy is left
    // behind.
    if (!ok && dst >= 0)
        ::unlink(to.c_str());
    return ok;
}

std::string ExecutablePathUtf8()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Empty when the link cannot be read; callers then build their paths from an empty string.
    return ec ? std::string() : exe.string();
}

std::string StripTrailingSlashes(std::string path)
{
    // A lone '/' is kept: "a//" becomes "a" and "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string NativePath(const char* gbkPath)
{
    if (!gbkPath)
        return {};
    std::string path = GbkToUtf8(gbkPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string NativePath(const std::string& gbkPath)
{
    return NativePath(gbkPath.c_str());
}

bool FileExists(const char* gbkPath)
{
    struct stat st;
    return StatPath(gbkPath, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const char* gbkPath)
{
    struct stat st;
    return StatPath(gbkPath, st) && S_ISDIR(st.st_mode);
}

bool CreateFolder(const char* gbkPath)
{
    std::string path = NativePath(gbkPath);
    return !path.empty() && ::mkdir(path.c_str(), 0755) == 0;
}

bool DeleteFile(const char* gbkPath)
{
    std::string path = NativePath(gbkPath);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool MoveFile(const char* gbkFrom, const char* gbkTo)
{
    std::string from = NativePath(gbkFrom);
    std::string to = NativePath(gbkTo);
    if (from.empty() || to.empty())
        return false;
    // RENAME_NOREPLACE makes the kernel refuse an existing target in the same call.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL means the flag is not supported here, so the target is checked with lstat, which also
    // sees a dangling link, before a plain rename.
    if (errno == EINVAL) {
        // The file system cannot refuse to replace by itself.
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0)
            return false;
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
    }
    // Only a move between devices falls back to copying; any other error, including a failure of
    // the plain rename above, ends here.
    if (errno != EXDEV)
        return false;
    struct stat st;
    // Across devices only regular files are moved; the copy refuses an existing target and the
    // source is removed only after a complete copy.
    if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (!CopyNative(from, to, true))
        return false;
    return ::unlink(from.c_str()) == 0;
}

bool CopyFile(const char* gbkFrom, const char* gbkTo, bool failIfExists)
{
    std::string from = NativePath(gbkFrom);
    std::string to = NativePath(gbkTo);
    return !from.empty() && !to.empty() && CopyNative(from, to, failIfExists);
}

bool RemoveFolderTree(const char* gbkPath)
{
    // Checked first so a missing folder reports false instead of the success remove_all would
    // give.
    if (!FolderExists(gbkPath))
        return false;
    std::error_code ec;
    std::filesystem::remove_all(NativePath(gbkPath), ec);
    return !ec;
}

std::vector<std::string> ListFolder(const char* gbkFolder)
{
    std::vector<std::string> names;
    std::string path = NativePath(gbkFolder);
    DIR* dir = path.empty() ? nullptr : ::opendir(path.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string gbk = Utf8ToGbk(name);
        // A name GBK cannot hold could not be opened again through these calls.
        if (!gbk.empty() && GbkToUtf8(gbk) == name)
            names.push_back(std::move(gbk));
    }
    ::closedir(dir);
    // Sorting happens after conversion, so the order is GBK byte order.
    std::sort(names.begin(), names.end());
    return names;
}

LONGLONG GetFileSize(const char* gbkPath)
{
    struct stat st;
    // A directory is reported as -1, the same as a missing path.
    if (!StatPath(gbkPath, st) || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<LONGLONG>(st.st_size);
}

std::string GetModuleFileName()
{
    std::string exe = ExecutablePathUtf8();
    const char* overrideDir = std::getenv("WQ_PROGRAM_DIR");
    // With the override, only the executable's own file name is kept and joined to the override
    // folder, so the result matches GetProgramDir.
    if (overrideDir && *overrideDir) {
        std::string name = std::filesystem::path(exe).filename().string();
        return GetProgramDir() + "/" + Utf8ToGbk(name);
    }
    return Utf8ToGbk(exe);
}

DWORD GetModuleFileName(void* module, char* buffer, DWORD size)
{
    (void)module;
    if (!buffer || size == 0)
        return 0;
    std::string path = GetModuleFileName();
    // It fits only with room for the terminator; the return value excludes it.
    if (path.size() < size) {
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = '\0';
        return static_cast<DWORD>(path.size());
    }
    // Example: with size 5 and a 7-character path, four bytes and a terminator are written and 5
    // is returned.
    std::copy(path.begin(), path.begin() + (size - 1), buffer);
    buffer[size - 1] = '\0';
    return size;
}

std::string GetProgramDir()
{
    const char* overrideDir = std::getenv("WQ_PROGRAM_DIR");
    // An empty WQ_PROGRAM_DIR counts as unset.
    if (overrideDir && *overrideDir)
        return Utf8ToGbk(StripTrailingSlashes(overrideDir));
    std::string exe = ExecutablePathUtf8();
    return Utf8ToGbk(StripTrailingSlashes(std::filesystem::path(exe).parent_path().string()));
}

FILE* OpenFile(const char* gbkPath, const char* mode)
{
    std::string path = NativePath(gbkPath);
    if (path.empty() || !mode)
        return nullptr;
    return std::fopen(path.c_str(), mode);
}

std::string TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    return Utf8ToGbk(StripTrailingSlashes(tmp && *tmp ? tmp : "/tmp"));
}
