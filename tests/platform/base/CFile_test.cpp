/*
 * Checks the file wrapper's open modes, reads, writes and seeks on a path holding GBK characters
 * and a backslash separator, together with its truncation rules and its behaviour once closed.
 */
#include "platform/base/CFile.h"

#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(CFileTest, WriteReadSeekOnAGbkPath)
{
    ScratchFolder tmp;
    std::string path = tmp.Path() + "\\文件.dat";
    CFile file;
    EXPECT_FALSE(file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));   // missing
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone));
    EXPECT_TRUE(file.Write("hello world", 11));
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.GetPosition(), 11u);
    file.SeekToBegin();
    char buf[16] = {};
    EXPECT_EQ(file.Read(buf, 5), 5u);
    EXPECT_STREQ(buf, "hello");
    // Five bytes back from the end of 11 gives position 6.
    EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
    // A read longer than what is left returns only the 5 bytes there; the next read returns 0.
    EXPECT_EQ(file.Read(buf, sizeof buf), 5u);   // only what is there
    EXPECT_EQ(file.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(file.SeekToEnd(), 11u);
    EXPECT_EQ(file.GetFilePath(), path.c_str());
    EXPECT_EQ(file.GetFileName(), "文件.dat");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // Once closed, reads return 0 and writes fail.
    EXPECT_EQ(file.Read(buf, 1), 0u);
    EXPECT_FALSE(file.Write("x", 1));
}

TEST(CFileTest, CreateTruncatesUnlessNoTruncate)
{
    ScratchFolder tmp;
    std::string path = tmp.Path() + "/t.bin";
    {
        CFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        f.Write("abcdef", 6);
    }
    {
        CFile f;
        // NoTruncate keeps the 6 bytes; plain Create empties the file again.
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
        EXPECT_EQ(f.GetLength(), 6u);
    }
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_FALSE(CFile().Open(tmp.Path().c_str(), CFile::modeRead));   // a folder is not a file
}

}  // namespace
