/*
 * Checks the file helpers that take GBK paths with backslashes and act on the native UTF-8 file
 * system. It covers path conversion; creating, copying, moving, deleting, listing and opening
 * files and folders; and how the program folder and the temporary folder are found. WriteNative
 * and ReadNative use native UTF-8 paths directly, so each check sees the disk by a route other
 * than the helpers.
 */
#include "platform/base/FileSystem.h"

#include "platform/base/CodePage.h"
#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

std::string U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

void WriteNative(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

std::string ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileSystemTest, NativePathConvertsGbkAndBackslashes)
{
    // Backslashes become '/', and the drive letter stays as plain text.
    EXPECT_EQ(NativePath("C:\\a\\b.txt"), "C:/a/b.txt");
    EXPECT_EQ(NativePath("/p\\配置\\登录.ini"), U8(u8"/p/配置/登录.ini"));
    // The trail byte 0x5C of this character is not a separator.
    EXPECT_EQ(NativePath("/p\\\x95\x5C"), U8(u8"/p/昞"));
    EXPECT_EQ(NativePath(static_cast<const char*>(nullptr)), "");
}

TEST(FileSystemTest, FoldersAndFilesWithChineseNames)
{
    ScratchFolder tmp;
    std::string root = tmp.Path();   // ASCII, so GBK and native at once
    std::string folder = root + "\\行情";
    EXPECT_FALSE(FolderExists(folder.c_str()));
    EXPECT_TRUE(CreateFolder(folder.c_str()));
    // CreateFolder returns false when the folder is already there, and, as the next check shows,
    // when a parent is missing.
    EXPECT_FALSE(CreateFolder(folder.c_str()));                       // exists already
    EXPECT_FALSE(CreateFolder((root + "\\无\\多级").c_str()));        // one level only
    EXPECT_TRUE(FolderExists(folder.c_str()));
    // FileExists is false for a folder.
    EXPECT_FALSE(FileExists(folder.c_str()));

    std::string file = folder + "\\数据.txt";
    // The file is written through its native UTF-8 path, so the GBK helpers below must find that
    // same file.
    WriteNative(tmp.Path() + U8(u8"/行情/数据.txt"), "12345");
    EXPECT_TRUE(FileExists(file.c_str()));
    EXPECT_EQ(GetFileSize(file.c_str()), 5);
    // A missing file gives -1.
    EXPECT_EQ(GetFileSize((folder + "\\none").c_str()), -1);
    // Names come back in GBK, the same form as the narrow literal.
    EXPECT_EQ(ListFolder(folder.c_str()), std::vector<std::string>{"数据.txt"});

    std::string copy = folder + "\\副本.txt";
    // With the last argument true, the copy fails if the target exists; with false, it overwrites
    // the target.
    EXPECT_TRUE(CopyFile(file.c_str(), copy.c_str(), true));
    EXPECT_FALSE(CopyFile(file.c_str(), copy.c_str(), true));
    EXPECT_TRUE(CopyFile(file.c_str(), copy.c_str(), false));
    EXPECT_FALSE(CopyFile(file.c_str(), file.c_str(), false));   // onto itself: would truncate
    EXPECT_EQ(GetFileSize(file.c_str()), 5);

    std::string moved = folder + "\\移动.txt";
    EXPECT_FALSE(MoveFile(file.c_str(), copy.c_str()));          // target exists
    EXPECT_TRUE(MoveFile(file.c_str(), moved.c_str()));
    EXPECT_FALSE(FileExists(file.c_str()));
    EXPECT_EQ(ListFolder(folder.c_str()), (std::vector<std::string>{"副本.txt", "移动.txt"}));
    EXPECT_TRUE(DeleteFile(copy.c_str()));
    EXPECT_FALSE(DeleteFile(copy.c_str()));

    // The mode string is used as in fopen, and the line written reads back under its native name.
    FILE* log = OpenFile((folder + "\\日志.log").c_str(), "a+");
    ASSERT_NE(log, nullptr);
    std::fputs("line\n", log);
    std::fclose(log);
    EXPECT_EQ(ReadNative(tmp.Path() + U8(u8"/行情/日志.log")), "line\n");

    EXPECT_TRUE(RemoveFolderTree(folder.c_str()));
    EXPECT_FALSE(FolderExists(folder.c_str()));
    // Removing a folder that is already gone fails, and listing it gives nothing.
    EXPECT_FALSE(RemoveFolderTree(folder.c_str()));
    EXPECT_TRUE(ListFolder(folder.c_str()).empty());
}

TEST(FileSystemTest, ListFolderLeavesOutNamesGbkCannotHold)
{
    ScratchFolder tmp;
    WriteNative(tmp.Path() + "/ok.txt", "");
    WriteNative(tmp.Path() + U8(u8"/😀.txt"), "");
    WriteNative(tmp.Path() + "/bad\xFF.txt", "");
    // GBK cannot hold the emoji name, and the other name has a byte that is not valid UTF-8, so
    // only ok.txt is listed.
    EXPECT_EQ(ListFolder(tmp.Path().c_str()), std::vector<std::string>{"ok.txt"});
}

class ProgramDirTest : public ::testing::Test {
protected:
    // A test here may set WQ_PROGRAM_DIR, so it is cleared afterwards to keep later tests on the
    // real executable folder.
    void TearDown() override { ::unsetenv("WQ_PROGRAM_DIR"); }
};

TEST_F(ProgramDirTest, FolderOfTheExecutable)
{
    ::unsetenv("WQ_PROGRAM_DIR");
    std::string exe = GetModuleFileName();
    // The test binary is platform_base_tests, so that is the last part of the path.
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "platform_base_tests");
    EXPECT_EQ(GetProgramDir(), exe.substr(0, exe.rfind('/')));
    char buffer[8];
    // With 8 bytes of room the text is cut to 7 characters plus a terminator, and the call returns
    // the buffer size 8.
    EXPECT_EQ(GetModuleFileName(nullptr, buffer, sizeof buffer), 8u);   // truncated like the system call
    EXPECT_EQ(std::string(buffer), exe.substr(0, 7));
}

TEST_F(ProgramDirTest, EnvironmentOverrides)
{
    ScratchFolder tmp;
    std::string dir = tmp.Path() + U8(u8"/程序");
    ::mkdir(dir.c_str(), 0755);
    ::setenv("WQ_PROGRAM_DIR", (dir + "/").c_str(), 1);
    std::string gbkDir = Utf8ToGbk(dir);
    // The trailing '/' given in the variable is dropped, and the folder comes back in GBK.
    EXPECT_EQ(GetProgramDir(), gbkDir);
    EXPECT_EQ(GetModuleFileName(), gbkDir + "/platform_base_tests");
    std::string ini = GetProgramDir() + "\\config\\login.ini";
    // A GBK path built on GetProgramDir with backslashes maps back to the UTF-8 folder.
    EXPECT_EQ(NativePath(ini), dir + "/config/login.ini");
}

TEST(FileSystemTest, TempFolderHasNoTrailingSeparator)
{
    std::string t = TempFolder();
    ASSERT_FALSE(t.empty());
    // Callers that join a name with '/' then get a single separator.
    EXPECT_NE(t.back(), '/');
    EXPECT_TRUE(FolderExists(t.c_str()));
}

}  // namespace
