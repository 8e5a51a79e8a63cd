/*
 * Tests the path helpers inside a temporary program folder from TestProgramDir. GetModuleDir gives
 * that folder, and CreateDirectoryPath turns a backslash path into nested folders, storing a GBK
 * name as UTF-8 and accepting a trailing separator or folders that already exist.
 */
#include "common/Paths.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/common/TestProgramDir.h"

namespace fs = std::filesystem;

namespace {

TEST(Paths, ModuleDirFollowsProgramFolderOverride)
{
    TestProgramDir dir;
    EXPECT_EQ(GetModuleDir().ToStdString(), dir.path());
}

TEST(Paths, CreateDirectoryPathMakesEveryLevel)
{
    TestProgramDir dir;
    CreateDirectoryPath(GetModuleDir() + "\\user\\layout\\quotepage");
    EXPECT_TRUE(fs::is_directory(fs::path(dir.path()) / "user" / "layout" / "quotepage"));

    CreateDirectoryPath(GetModuleDir() + "\\user\\用户\\");  // GBK name, trailing separator
    bool found = false;
    // The folder is found by listing and comparing the raw bytes of each name, not by building a
    // path from the expected name.
    for (const auto& e : fs::directory_iterator(fs::path(dir.path()) / "user"))
        found |= e.path().filename() == "\xe7\x94\xa8\xe6\x88\xb7";  // the same name in UTF-8
    EXPECT_TRUE(found);

    CreateDirectoryPath(GetModuleDir() + "\\user\\layout");  // existing folders are fine
    EXPECT_TRUE(fs::is_directory(fs::path(dir.path()) / "user" / "layout"));
}

}  // namespace
