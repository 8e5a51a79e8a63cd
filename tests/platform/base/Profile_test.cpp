/*
 * Exercises the Windows-style profile functions against a real file in a scratch folder: lookups,
 * integer parsing, buffer forms that list sections and keys, in-place edits, and writers on
 * several threads at once. Each test seeds the file through Put and inspects the raw bytes through
 * Contents. Both go straight to the filesystem, so no check relies on the profile code reading
 * back its own output. The functions receive m_path, a backslash path, while Put and Contents open
 * Native(). The assertions only hold if both name the same file.
 */
#include "platform/base/Profile.h"

#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { m_path = m_tmp.Path() + "\\配置.ini"; }

    // Binary mode writes the text byte for byte, so the CRLF or LF line ends each test chooses
    // reach the file unchanged.
    void Put(const std::string& text) { std::ofstream(Native(), std::ios::binary) << text; }
    std::string Contents() const
    {
        std::ifstream in(Native(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Native() const { return m_tmp.Path() + "/\xE9\x85\x8D\xE7\xBD\xAE.ini"; }   // UTF-8 "配置"
    CString Get(const char* section, const char* key, const char* def = "dflt")
    {
        return GetPrivateProfileString(section, key, def, path());
    }
    const char* path() const { return m_path.c_str(); }

    ScratchFolder m_tmp;
    std::string m_path;
};

TEST_F(ProfileTest, ReadsWithTheSystemsRules)
{
    Put("; leading comment\r\n"
        "[Login]\r\n"
        "User = 张三  \r\n"
        "Quoted=\"  spaced  \"\r\n"
        "Port=8080abc\r\n"
        "Neg= -12\r\n"
        "Word=abc\r\n"
        "Empty=\r\n"
        "[login]\r\n"
        "User=second section is never read\r\n");
    // Section and key match regardless of case, and blanks after the value are trimmed. The later
    // [login] section is never consulted, because the first matching section is the one read.
    EXPECT_EQ(Get("LOGIN", "user"), "张三");
    // Surrounding double quotes are stripped while the blanks inside them survive.
    EXPECT_EQ(Get("Login", "Quoted"), "  spaced  ");
    EXPECT_EQ(Get("Login", "Missing"), "dflt");
    EXPECT_EQ(Get("Nowhere", "User", "trail  "), "trail");   // default loses trailing blanks
    EXPECT_EQ(Get("Login", "Empty"), "");

    struct Case {
        const char* key;
        UINT expected;
    };
    // Only leading digits count: "8080abc" gives 8080, " -12" gives -12 wrapped into a UINT, and
    // "abc" gives 0. A missing or empty value falls back to the default 77.
    for (const Case& k : {Case{"Port", 8080u}, Case{"Neg", static_cast<UINT>(-12)}, Case{"Word", 0u},
                          Case{"Missing", 77u}, Case{"Empty", 77u}})
        EXPECT_EQ(GetPrivateProfileInt("login", k.key, 77, path()), k.expected) << k.key;
    // A file that does not exist also yields the default.
    EXPECT_EQ(GetPrivateProfileInt("login", "Port", 1, (m_tmp.Path() + "/none.ini").c_str()), 1u);
}

TEST_F(ProfileTest, BufferFormTruncatesAndLists)
{
    Put("[A]\nk1=value\nk2=v\n[B]\n");
    char buf[64];
    // With size 4 only 3 characters fit before the terminator, so "value" comes back as "val" and
    // the returned count 3 excludes the NUL.
    EXPECT_EQ(GetPrivateProfileString("a", "K1", "", buf, 4, path()), 3u);
    EXPECT_STREQ(buf, "val");
    EXPECT_EQ(GetPrivateProfileString("a", "none", nullptr, buf, sizeof buf, path()), 0u);
    EXPECT_STREQ(buf, "");

    // A null section lists the section names, each NUL-terminated, followed by one more NUL. n
    // counts everything but that last NUL, so "A\0B\0" gives n = 4, and n + 1 bytes cover the
    // whole list.
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, path());
    EXPECT_EQ(std::string(buf, n + 1), std::string("A\0B\0\0", 5));
    n = GetPrivateProfileString("A", nullptr, "", buf, sizeof buf, path());
    EXPECT_EQ(std::string(buf, n + 1), std::string("k1\0k2\0\0", 7));
    // When the list does not fit, the call returns size - 2. With 5 bytes, "k1\0" is kept, the
    // closing NULs fill bytes 3 and 4, and the result is 3.
    n = GetPrivateProfileString("A", nullptr, "", buf, 5, path());   // too small: size - 2
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(buf, 5), std::string("k1\0\0\0", 5));
}

TEST_F(ProfileTest, WritesKeepOtherLinesAndComments)
{
    Put("; keep me\n[Main]\nA=1\n\n; section comment\n[Other]\nX=9\n");
    // Replacing a key rewrites its line with the caller's spelling, so A=1 becomes a=2. A new key
    // goes after the section's last entry, ahead of the blank line and the comment. A new section
    // is appended at the end with the file's existing LF line ends.
    EXPECT_TRUE(WritePrivateProfileString("main", "a", "2", path()));
    EXPECT_TRUE(WritePrivateProfileString("MAIN", "B", "新值", path()));
    EXPECT_TRUE(WritePrivateProfileString("New", "K", "v", path()));
    EXPECT_EQ(Contents(), "; keep me\n[Main]\na=2\nB=新值\n\n; section comment\n[Other]\nX=9\n[New]\nK=v\n");
    EXPECT_EQ(Get("main", "b"), "新值");

    EXPECT_TRUE(WritePrivateProfileString("Main", "A", nullptr, path()));     // delete a key
    // Deleting a section removes its header and keys but leaves the comment line above it in
    // place.
    EXPECT_TRUE(WritePrivateProfileString("other", nullptr, nullptr, path()));   // delete a section
    EXPECT_EQ(Contents(), "; keep me\n[Main]\nB=新值\n\n; section comment\n[New]\nK=v\n");
    EXPECT_EQ(Get("Other", "X"), "dflt");
    // Deleting something that is not there still reports success.
    EXPECT_TRUE(WritePrivateProfileString("Gone", "K", nullptr, path()));     // nothing to delete
}

TEST_F(ProfileTest, WritingCreatesTheFileWithSystemLineEnds)
{
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "V", path()));
    // A file created from nothing gets CRLF line ends.
    EXPECT_EQ(Contents(), "[S]\r\nK=V\r\n");
    // A missing parent folder makes the write fail; no folders are created.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", (m_tmp.Path() + "/no/such/dir.ini").c_str()));
}

TEST_F(ProfileTest, ThreadsWritingTogetherLoseNothing)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 10; ++i) {
                std::string key = "K" + std::to_string(t) + "_" + std::to_string(i);
                // All 40 keys must be present afterwards, so writes from the four threads may not
                // overwrite each other's changes to the shared file.
                WritePrivateProfileString("S", key.c_str(), "v", path());
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Get("S", ("K" + std::to_string(t) + "_" + std::to_string(i)).c_str()), "v");
}

}  // namespace
